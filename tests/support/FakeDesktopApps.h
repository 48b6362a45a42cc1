#pragma once
#include "platform/DesktopApps.h"

#include <QStringList>

// Stands in for starting desktop entries for the life of the object; finding
// them still reads the real application folders.
class FakeDesktopApps final : public DesktopApps {
public:
    FakeDesktopApps() { setForTesting(this); }
    ~FakeDesktopApps() override { setForTesting(nullptr); }

    QStringList launched;
    bool launch(const QString& desktopFile) override
    {
        launched << desktopFile;
        return true;
    }
};
