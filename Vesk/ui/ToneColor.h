#pragma once
#include "app/Palette.h"

#include <QPalette>
#include <functional>

class QWidget;

// Keeps one colour role of a widget in step with light and dark: the colour is
// worked out from the tone of the palette the widget inherits, now and after
// every palette change (a new appearance, a new parent).
namespace ToneColor {

using Pick = std::function<QColor(Palette::Tone tone, const QPalette& inherited)>;
void follow(QWidget* widget, Pick pick, QPalette::ColorRole role = QPalette::WindowText);
// The secondary text colour at an opacity.
Pick secondary(float opacity = 1.0f);
// The secondary text colour as the palette gives it, its own see-through kept.
Pick secondaryText();
// The palette's link colour.
Pick link();

}  // namespace ToneColor
