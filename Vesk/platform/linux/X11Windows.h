#pragma once
#include "platform/linux/X11Connection.h"

#include <QList>
#include <QRect>
#include <QString>
#include <array>

// Reading other clients' top-level windows through the EWMH and ICCCM properties
// the window manager and the clients keep on the server.
namespace X11Windows {

// The managed windows, oldest first, and the same in stacking order, bottom first.
QList<xcb_window_t> clients(X11Connection& x11);
QList<xcb_window_t> stacking(X11Connection& x11);
xcb_window_t active(X11Connection& x11);

qint64 pid(X11Connection& x11, xcb_window_t window);
// WM_CLASS's class name (its second string).
QString windowClass(X11Connection& x11, xcb_window_t window);
QString title(X11Connection& x11, xcb_window_t window);
bool hasType(X11Connection& x11, xcb_window_t window, const char* type);
bool minimised(X11Connection& x11, xcb_window_t window);
// The window's frame on the screen, its decorations (_NET_FRAME_EXTENTS) included; empty when gone.
QRect frame(X11Connection& x11, xcb_window_t window);
// The decorations' widths: left, right, top, bottom.
QList<quint32> extents(X11Connection& x11, xcb_window_t window);

// The process's main window: the active one when it is the process's, else its topmost; 0 without one.
xcb_window_t mainWindow(X11Connection& x11, qint64 pid);

// A client message to the root window, as EWMH asks of pagers and applications.
void tellRoot(X11Connection& x11, xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data);

}  // namespace X11Windows
