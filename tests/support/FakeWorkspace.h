#pragma once
#include "platform/Workspace.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Stands in for the file manager and default applications for the life of the
// object: records what was revealed, opened and linked.
class FakeWorkspace final : public Workspace {
public:
    FakeWorkspace() { setForTesting(this); }
    ~FakeWorkspace() override { setForTesting(nullptr); }

    QStringList revealed;
    QStringList opened;
    QList<QUrl> links;
    bool opensLinks = true;  // false: no program here takes a link

    bool reveal(const QString& path) override
    {
        revealed << path;
        return true;
    }
    bool openFile(const QString& path) override
    {
        opened << path;
        return true;
    }
    bool openUrl(const QUrl& url) override
    {
        links << url;
        return opensLinks;
    }
};
