#pragma once
#include <QPainterPath>
#include <QRectF>

// The outline of a message bubble: 16-point corners, except a 5-point bottom
// corner on the sender's side (bottom right for the user's own messages).
namespace BubbleShape {

QPainterPath path(const QRectF& rect, bool mine);

}  // namespace BubbleShape
