#pragma once
#include <QIcon>
#include <QImage>

// The mark as the tray's image: 18 × 18, black on transparent, made once. The
// tray and the render mode tint it as a template (its alpha is the shape).
namespace FactoryMark {

// At `scale` device pixels per point; the icon carries 1× and 2×.
QImage image(qreal scale = 1);
const QIcon& menuBar();

}  // namespace FactoryMark
