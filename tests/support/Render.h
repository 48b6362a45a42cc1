#pragma once
#include <QImage>
#include <QPalette>
#include <QString>

class QWidget;

// Offscreen rendering of views at a fixed pixel ratio.
namespace Render {

// Lays the widget out at `size` (its size hint when empty) and grabs it.
QImage grab(QWidget* widget, QSize size = {}, qreal devicePixelRatio = 1.0);
// Saves next to the test's log for a look by eye; returns the path.
QString save(const QImage& image, const QString& name);
// A dark palette close to the dark appearance, for pictures of both looks.
QPalette darkPalette();

}  // namespace Render
