/*
 * Draws a message's time at an opacity taken from the swipe that the shared look holds. Each
 * change of the look runs follow, which shows or hides the widget and repaints it; painting then
 * reads the opacity and text afresh, so no fade state is kept here. Without a date the opacity is
 * 0 and the widget stays hidden.
 */
#include "teamchat/view/SwipeTime.h"

#include "app/Clock.h"
#include "app/Palette.h"
#include "teamchat/thread/BubbleParts.h"
#include "teamchat/TeamChatState.h"

#include <QFontMetrics>
#include <QPainter>

SwipeTime::SwipeTime(const std::optional<QDateTime>& date, TeamChatState& state, QWidget* parent)
    : QWidget(parent), m_date(date), m_state(state)
{
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_state.look(), &TeamChatLook::changed, this, &SwipeTime::follow);
    // Sets the first visibility without waiting for a change of the look.
    follow();
}

QString SwipeTime::text() const
{
    return m_date ? Clock::time(*m_date) : QString();
}

double SwipeTime::opacity() const
{
    return m_date ? BubbleParts::swipeOpacity(m_state.look().swipe()) : 0;
}

QSize SwipeTime::sizeHint() const
{
    return QFontMetrics(font()).size(Qt::TextSingleLine, text());
}

void SwipeTime::follow()
{
    // Takes no room and draws nothing at rest.
    setVisible(opacity() > 0);
    update();
}

void SwipeTime::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(opacity());
    p.setPen(Palette::secondary(Palette::tone(palette())));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
}
