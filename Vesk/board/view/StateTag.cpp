/*
 * Paints an item's state as a single line of text, keeping only the label from setItem() and
 * deriving colour and size from it when asked.
 */
#include "board/view/StateTag.h"

#include "board/ChecklistDetailContent.h"
#include "board/view/BoardLook.h"

#include <QPainter>

StateTag::StateTag(QWidget* parent) : QWidget(parent)
{
    BoardLook::style(this, BoardLook::caption, QFont::Medium);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StateTag::setItem(const ChecklistItem& item)
{
    const QString label = ChecklistDetailContent::state(item);
    if (label == m_text) return;
    m_text = label;
    // The size hint depends on the label's width, so the layout has to ask for it again before the
    // repaint.
    updateGeometry();
    update();
}

QColor StateTag::color() const
{
    return BoardLook::tone(ChecklistBoardContent::tone(m_text), palette());
}

QSize StateTag::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 2, fm.height()};
}

void StateTag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
