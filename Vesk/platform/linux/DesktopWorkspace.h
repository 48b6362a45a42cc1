#pragma once
#include "platform/Workspace.h"

#include <QUrl>
#include <functional>

// The freedesktop file manager call (org.freedesktop.FileManager1.ShowItems on
// the session bus), with the folder opened by its default application when no
// file manager answers. `openUrl` opens a URL the desktop's way.
class DesktopWorkspace final : public Workspace {
public:
    using OpenUrl = std::function<void(const QUrl&)>;
    explicit DesktopWorkspace(OpenUrl openUrl);

    void reveal(const QString& path) override;
    void open(const QString& path) override;

private:
    OpenUrl m_openUrl;
};
