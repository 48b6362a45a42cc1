#pragma once
#include "platform/ForeignWindows.h"

#include <QHash>

// Stands in for other apps' windows for the life of the object: one main window
// per pid, as the test sets it; a width is taken unless the window refuses.
class FakeForeignWindows final : public ForeignWindows {
public:
    FakeForeignWindows() { setForTesting(this); }
    ~FakeForeignWindows() override { setForTesting(nullptr); }

    QHash<qint64, Window> windows;
    bool refuse = false;
    QList<QPair<qint64, int>> widthsAsked;

    std::optional<Window> mainWindow(qint64 pid) override
    {
        if (!windows.contains(pid)) return std::nullopt;
        return windows.value(pid);
    }
    bool setWidth(qint64 pid, int width) override
    {
        widthsAsked.append({pid, width});
        if (refuse || !windows.contains(pid)) return false;
        windows[pid].frame.setWidth(width);
        return true;
    }
};
