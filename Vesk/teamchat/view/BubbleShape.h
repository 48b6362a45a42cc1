#pragma once
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

// The outline of a message bubble: 16-point corners, except a 5-point bottom
// corner on the sender's side (bottom right for the user's own messages).
namespace BubbleShape {

QPainterPath path(const QRectF& rect, bool mine);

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
