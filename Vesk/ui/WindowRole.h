#pragma once

// Makes the program's own windows windows to a screen reader. A window made of a
// plain QWidget says "client", which the desktop's accessibility bus reads as a filler,
// not a frame to move between; QDialog, QMainWindow, menus and the rest keep Qt's own.
namespace WindowRole {

// Installs the accessibility factory once; later calls do nothing.
void install();

}  // namespace WindowRole
