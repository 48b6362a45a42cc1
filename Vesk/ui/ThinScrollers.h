#pragma once
class QStyle;
class QWidget;

// Thin scroll bars that show only while scrolling (transient, over the content).
namespace ThinScrollers {

// Every scroll bar of the application from now on, the open windows included.
void install();
// Every scroll area in the widget's tree, the widget itself included.
void apply(QWidget* widget);
// Whether the style draws transient scroll bars.
bool isThin(const QStyle* style);

}  // namespace ThinScrollers
