#include "ui/Segments.h"

#include "ui/Symbols.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

Segments::Segments(const QList<std::pair<QString, QString>>& values, QWidget* parent)
    : QWidget(parent), m_values(values), m_symbols(values.size()), m_group(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(false);  // so that no segment may be on, for a value no segment has
    for (int i = 0; i < values.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setText(values[i].second);
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_group->addButton(b, i);
        row->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        setCurrent(m_values[id].first);
        emit picked(m_values[id].first);
    });
}

void Segments::setCurrent(const QString& value)
{
    for (int i = 0; i < m_values.size(); ++i) m_group->button(i)->setChecked(m_values[i].first == value);
    restyle();
}

QString Segments::current() const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_group->button(i)->isChecked()) return m_values[i].first;
    return {};
}

QAbstractButton* Segments::button(const QString& value) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i].first == value) return m_group->button(i);
    return nullptr;
}

void Segments::setSymbol(const QString& value, const QString& symbol)
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i].first == value) m_symbols[i] = symbol;
    restyle();
}

void Segments::restyle()
{
    // The segment that is on stands out in either appearance; the others take
    // the palette as it comes.
    m_restyling = true;
    for (int i = 0; i < m_values.size(); ++i) {
        QAbstractButton* b = m_group->button(i);
        if (!b) continue;  // still being made
        QPalette p = palette();
        if (b->isChecked()) {
            p.setColor(QPalette::Button, p.color(QPalette::Highlight));
            p.setColor(QPalette::ButtonText, p.color(QPalette::HighlightedText));
            b->setPalette(p);
        } else {
            b->setPalette(QPalette());
        }
        auto* tool = static_cast<QToolButton*>(b);
        if (m_symbols[i].isEmpty()) continue;
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tool->setIcon(Symbols::icon(m_symbols[i], p.color(QPalette::ButtonText), 14));
    }
    m_restyling = false;
}

void Segments::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (!m_restyling && event->type() == QEvent::PaletteChange) restyle();
}
