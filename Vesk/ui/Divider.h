#pragma once
class QColor;
class QFrame;
class QWidget;

// Horizontal rules between a pane's parts.
namespace Divider {

// A one-pixel line in the palette's mid tone.
QFrame* line(QWidget* parent = nullptr);
// A fainter, grey line that reads the same in light and dark.
QFrame* faint(QWidget* parent = nullptr);
// A one-pixel rule in the text colour at `alpha`, following light and dark.
QWidget* rule(double alpha, QWidget* parent = nullptr);
// A one-pixel rule of one colour.
QWidget* solid(const QColor& colour, QWidget* parent = nullptr);

}  // namespace Divider
