#pragma once
#include <QImage>
#include <QPixmap>

namespace RoundedPicture {

// `image`, already at device pixels, with its corners rounded by `radius`
// points, as a pixmap for a screen of pixel ratio `ratio`.
QPixmap of(const QImage& image, qreal radius, qreal ratio);

}  // namespace RoundedPicture
