#pragma once
#include "ui/RenderScene.h"

#include <QList>
#include <QRectF>

// The dock's render scenes: "pin" (four sketches of a dock pinned beside
// Claude's window), "dock-icon" (the program's icon and the tab in three states)
// and "dock" (the expanded dock over the data folder).
namespace DockScenes {

// One sketch: Claude's window (bottom-left origin on a 1440 × 900 screen) and the dock's offset.
struct Sketch {
    QString title;
    QRectF claude;
    double offset;
};
QList<Sketch> sketches();
// Where the 222 × 520 dock stands beside that window, bottom-left origin.
QRectF dockBeside(const Sketch& sketch);

QList<RenderScene> scenes();

}  // namespace DockScenes
