/*
 * Lays out a row of checkable buttons, one for each value and label pair, and reports the value of
 * a clicked one through picked. A button's id in the group is its index in m_values, and every
 * lookup here goes through that shared index. setCurrent only moves the check marks: idClicked
 * answers clicks alone, so setting a value from code does not emit picked.
 */
#include "usage/view/Segments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

Segments::Segments(const QList<std::pair<QString, QString>>& values, QWidget* parent)
    : QWidget(parent), m_values(values), m_group(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The segment that is on stands out in either appearance.
    setStyleSheet(QStringLiteral("QToolButton { padding: 2px 8px; }"
                                 "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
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
        // In a group that is not exclusive a click on the lit button would turn it off; setCurrent
        // lights it again and clears the others before picked goes out.
        setCurrent(m_values[id].first);
        emit picked(m_values[id].first);
    });
}

void Segments::setCurrent(const QString& value)
{
    for (int i = 0; i < m_values.size(); ++i) m_group->button(i)->setChecked(m_values[i].first == value);
}

QString Segments::current() const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_group->button(i)->isChecked()) return m_values[i].first;
    // Reached after setCurrent got a value that no segment has.
    return {};
}

QAbstractButton* Segments::button(const QString& value) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i].first == value) return m_group->button(i);
    return nullptr;
}
