#include "ui/Segments.h"

#include "ui/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

Segments::Segments(const QList<std::pair<QString, QString>>& values, QWidget* parent)
    : QWidget(parent), m_values(values), m_symbols(values.size())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // No button group: one takes the keyboard from all but its checked button, and
    // its arrow keys then find no other. Each segment is a stop of its own.
    for (int i = 0; i < values.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setText(values[i].second);
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->installEventFilter(this);
        connect(b, &QAbstractButton::clicked, this, [this, i] { pick(i); });
        m_buttons << b;
        row->addWidget(b);
    }
}

void Segments::pick(int index)
{
    // A click on the segment that is on keeps it on.
    setCurrent(m_values[index].first);
    emit picked(m_values[index].first);
}

void Segments::setCurrent(const QString& value)
{
    for (int i = 0; i < m_values.size(); ++i) m_buttons[i]->setChecked(m_values[i].first == value);
    restyle();
}

QString Segments::current() const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_buttons[i]->isChecked()) return m_values[i].first;
    return {};
}

QAbstractButton* Segments::button(const QString& value) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i].first == value) return m_buttons[i];
    return nullptr;
}

bool Segments::eventFilter(QObject* watched, QEvent* event)
{
    const int at = int(m_buttons.indexOf(qobject_cast<QToolButton*>(watched)));
    if (at < 0 || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) return QWidget::eventFilter(watched, event);
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Right: step = leftToRight ? 1 : -1; break;
    case Qt::Key_Left: step = leftToRight ? -1 : 1; break;
    case Qt::Key_Down: step = 1; break;
    case Qt::Key_Up: step = -1; break;
    default: return QWidget::eventFilter(watched, event);
    }
    // To the next segment that can be picked, round from the last to the first.
    const int n = int(m_buttons.size());
    for (int i = 1; i < n; ++i) {
        const int next = ((at + step * i) % n + n) % n;
        QToolButton* b = m_buttons[next];
        if (!b->isEnabled() || b->isHidden()) continue;
        b->setFocus(Qt::TabFocusReason);
        pick(next);
        break;
    }
    return true;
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
    for (int i = 0; i < m_buttons.size(); ++i) {
        QToolButton* b = m_buttons[i];
        QPalette p = palette();
        if (b->isChecked()) {
            p.setColor(QPalette::Button, p.color(QPalette::Highlight));
            p.setColor(QPalette::ButtonText, p.color(QPalette::HighlightedText));
            b->setPalette(p);
        } else {
            b->setPalette(QPalette());
        }
        if (m_symbols[i].isEmpty()) continue;
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(Symbols::icon(m_symbols[i], p.color(QPalette::ButtonText), 14));
    }
    m_restyling = false;
}

void Segments::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (!m_restyling && event->type() == QEvent::PaletteChange) restyle();
}
