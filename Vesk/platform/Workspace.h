#pragma once
#include "platform/Service.h"

#include <QString>
#include <QUrl>
#include <memory>

// The desktop's file manager and default applications.
class Workspace : public Service<Workspace> {
public:
    static std::unique_ptr<Workspace> makeNative();

    // Shows the file selected in a file-manager window (the freedesktop
    // FileManager1 call, asked without waiting), else opens its folder. False
    // when the request could not go out.
    virtual bool reveal(const QString& path) = 0;
    // Opens the file with its default application.
    virtual bool openFile(const QString& path) = 0;
    // Hands a link to the application registered for its scheme; false when none
    // would take it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Whether some program here would take the link.
    virtual bool hasProgramFor(const QUrl&) { return true; }
};
