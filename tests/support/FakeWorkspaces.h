#pragma once
#include "platform/Workspaces.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// Stands in for the desktop's workspaces for the life of the object: it
// remembers every window asked to show on all of them and answers `allowed`.
class FakeWorkspaces final : public Workspaces {
public:
    FakeWorkspaces() { setForTesting(this); }
    ~FakeWorkspaces() override { setForTesting(nullptr); }

    bool allowed = true;
    bool blends = true;
    QList<QPointer<QWindow>> asked;

    bool showOnAll(QWindow* window) override
    {
        asked << window;
        return allowed;
    }
    bool blendsWindows() override { return blends; }
};
