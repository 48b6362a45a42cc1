/*
 * Draws the outline and fill of message bubbles, and tells a bubble when the window's look has
 * changed in a way that concerns it.
 */
#include "teamchat/view/BubbleShape.h"

#include "app/Palette.h"
#include "teamchat/TeamChatState.h"

#include <QPainter>
#include <QtMath>
#include <utility>

namespace BubbleShape {

// Keeps a snapshot of the four values a bubble depends on and compares it at each change of the
// look. The bubble is the connection's context object, so the callbacks end with it.
void followState(QWidget* bubble, TeamChatState& state, std::function<void()> refresh, std::function<void()> resize)
{
    struct Seen {
        int tick = 0;
        int words = 0;
        TeamReactionStyle style = TeamReactionStyle::slack;
        double width = 0;
        bool operator==(const Seen&) const = default;
    };
    const auto now = [&state] { return Seen{state.look().reactTick(), state.look().wordsTick(), state.look().reactionStyle(),
                                         state.look().threadWidth()}; };
    QObject::connect(&state.look(), &TeamChatLook::changed, bubble,
                     [seen = now(), now, refresh = std::move(refresh), resize = std::move(resize)]() mutable {
                         // The new snapshot is stored before either callback runs. If only the
                         // width went from 400 to 500, resize is called; if the tick moved as
                         // well, only refresh is.
                         const Seen was = std::exchange(seen, now());
                         if (seen == was) return;
                         if (seen.tick == was.tick && seen.words == was.words && seen.style == was.style) resize();
                         else refresh();
                     });
}

QPainterPath path(const QRectF& r, bool mine)
{
    // Radii shrink so that opposite corners cannot overlap: a bubble 20 high gets 10 and 5, one 6
    // high gets 3 for both.
    const qreal big = qMin<qreal>(16, qMin(r.width(), r.height()) / 2);
    const qreal small = qMin<qreal>(5, big);
    const qreal bottomLeft = mine ? big : small;
    const qreal bottomRight = mine ? small : big;
    QPainterPath p;
    p.moveTo(r.left() + big, r.top());
    p.lineTo(r.right() - big, r.top());
    // Qt counts arc angles counter-clockwise, so each -90 sweep continues the clockwise outline
    // from where the last line ended.
    p.arcTo(QRectF(r.right() - 2 * big, r.top(), 2 * big, 2 * big), 90, -90);
    p.lineTo(r.right(), r.bottom() - bottomRight);
    p.arcTo(QRectF(r.right() - 2 * bottomRight, r.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
    p.lineTo(r.left() + bottomLeft, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    p.lineTo(r.left(), r.top() + big);
    p.arcTo(QRectF(r.left(), r.top(), 2 * big, 2 * big), 180, -90);
    p.closeSubpath();
    return p;
}

}  // namespace BubbleShape

void BubbleBody::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_mine ? palette().color(QPalette::Highlight) : Palette::fill(Palette::tone(palette()));
    p.fillPath(BubbleShape::path(QRectF(rect()), m_mine), fill);
}
