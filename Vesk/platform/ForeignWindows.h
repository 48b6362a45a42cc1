#pragma once
#include "platform/Service.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

// Other applications' windows: an app's main window (its active one, else its
// topmost), its frame on the screen with the window manager's decorations, and
// its width set through the window manager. Main thread only; each answer is
// bounded in time, and a window that does not answer reads as absent.
class ForeignWindows : public Service<ForeignWindows> {
public:
    struct Window {
        quint32 id = 0;
        QRect frame;  // screen points, top-left origin, decorations included
        bool minimised = false;
        QString title;
    };

    // A window as the window list shows it. `layer` 0 is an ordinary window or a
    // dialog; docks, menus, tooltips and the like are above it.
    struct Listed {
        quint32 id = 0;
        QString owner;  // the application's name
        QString title;
        QSize size;
        int layer = 0;
        qint64 pid = 0;  // the owning process, 0 when it does not say
    };

    static std::unique_ptr<ForeignWindows> makeNative();

    // Every window on the screen, front to back; empty where the windows of other
    // applications cannot be read (Wayland).
    virtual QList<Listed> onScreen() { return {}; }

    virtual std::optional<Window> mainWindow(qint64 pid) = 0;
    // Makes the main window's frame this wide; true only when the window took it.
    virtual bool setWidth(qint64 pid, int width) = 0;
};
