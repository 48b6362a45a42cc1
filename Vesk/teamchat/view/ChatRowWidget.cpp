/*
 * Draws one chat row through a painter function handed over at construction. The constructor and
 * set() both derive the face from the summary, then take the tooltip from whichever face member
 * m_tip points to, so the face must be renewed first.
 */
#include "teamchat/view/ChatRowWidget.h"

#include <QPainter>

ChatRowWidget::ChatRowWidget(const TeamChatSummary& row, bool selected, Painter painter, QString ChatRowFace::*tip,
                             QSize hint, QWidget* parent)
    : QWidget(parent), m_row(row), m_face(ChatRowFace::of(row)), m_selected(selected), m_painter(painter), m_tip(tip),
      m_hint(hint)
{
    setToolTip(m_face.*m_tip);
}

void ChatRowWidget::set(const TeamChatSummary& row, bool selected)
{
    if (row == m_row && selected == m_selected) return;
    m_row = row;
    m_face = ChatRowFace::of(row);
    m_selected = selected;
    setToolTip(m_face.*m_tip);
    update();
}

void ChatRowWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_painter(&p, QRectF(rect()), m_row, m_selected, palette());
}
