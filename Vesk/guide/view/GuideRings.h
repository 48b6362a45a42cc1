#pragma once
#include <QList>
#include <QWidget>

// The ring panels over the current steps' targets: one small click-through
// panel per ring, above every window, never taking the focus.
namespace GuideRings {

// Replaces all ring panels by new ones for the steps of the current guide.
void show();
// Removes all ring panels.
void clear();
// The panels on screen, in step order.
QList<QWidget*> panels();

}  // namespace GuideRings
