#pragma once
class QFrame;
class QWidget;

// Horizontal rules between a pane's parts.
namespace Divider {

// A one-pixel line in the palette's mid tone.
QFrame* line(QWidget* parent = nullptr);
// A fainter, grey line that reads the same in light and dark.
QFrame* faint(QWidget* parent = nullptr);

}  // namespace Divider
