#pragma once
#include "platform/Workspace.h"

#include <QStringList>

// Stands in for the file manager and default applications for the life of the object.
class FakeWorkspace final : public Workspace {
public:
    FakeWorkspace() { setForTesting(this); }
    ~FakeWorkspace() override { setForTesting(nullptr); }

    void reveal(const QString& path) override { revealed << path; }
    void open(const QString& path) override { opened << path; }

    QStringList revealed;
    QStringList opened;
};
