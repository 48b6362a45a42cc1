#pragma once
#include "platform/Service.h"

#include <memory>

class QWindow;

// The desktop's workspaces (virtual desktops): keeping a window on all of them,
// where the window manager allows it (EWMH on X11), and whether it blends
// see-through windows.
class Workspaces : public Service<Workspaces> {
public:
    static std::unique_ptr<Workspaces> makeNative();

    // Asks for the window to show on every workspace. False when this session
    // cannot (no X11, no window manager that follows EWMH); the window then
    // stays on the workspace it was opened on.
    virtual bool showOnAll(QWindow* window) = 0;
    // Whether see-through windows are blended with what lies below them. On X11
    // that takes a compositing manager; without one their clear parts show black.
    virtual bool blendsWindows() = 0;
};
