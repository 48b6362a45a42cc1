#pragma once
#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <functional>

class TeamChatState;

// The outline of a message bubble: 16-point corners, except a 5-point bottom
// corner on the sender's side (bottom right for the user's own messages).
namespace BubbleShape {

QPainterPath path(const QRectF& rect, bool mine);

// Calls `refresh` when what a bubble shows of the window's state changes (the
// reactions, their style), and `resize` alone when only the thread's width moved:
// the width changes the room a bubble takes, not what it says, so the run's
// files are not read again for it. A swipe or a selection calls neither.
void followState(QWidget* bubble, TeamChatState& state, std::function<void()> refresh, std::function<void()> resize);

}  // namespace BubbleShape

// A bubble's body: the user's in the accent colour, a reply in the grey fill,
// both following the palette at every paint.
class BubbleBody final : public QWidget {
public:
    BubbleBody(bool mine, QWidget* parent) : QWidget(parent), m_mine(mine) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_mine;
};
