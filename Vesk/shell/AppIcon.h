#pragma once
#include <QIcon>
#include <QString>

// The program's icon, shipped as an SVG in the resources folder: the icon of every
// window (and so the collapsed dock's picture) and the icon its desktop entries name.
namespace AppIcon {

QString path();  // the shipped file, or empty when the resources folder holds none
QIcon load();    // null without the file
void install();  // the application's window icon; a missing file is logged

}  // namespace AppIcon
