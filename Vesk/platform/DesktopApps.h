#pragma once
#include "platform/Service.h"

#include <QString>
#include <QStringList>
#include <memory>

// Applications the desktop knows by their desktop entries.
class DesktopApps : public Service<DesktopApps> {
public:
    static std::unique_ptr<DesktopApps> makeNative();

    // The XDG application folders, the user's own first:
    // $XDG_DATA_HOME/applications (~/.local/share/applications), then each of
    // $XDG_DATA_DIRS (/usr/local/share:/usr/share) with "/applications".
    static QStringList folders();
    // The first of those folders' "<id>" files that is a regular file; empty when none.
    static QString find(const QString& desktopId);
    // The entry's Exec line as a program and its arguments, field codes
    // ("%f", "%U" …) dropped; empty when the entry has no usable Exec.
    static QStringList command(const QByteArray& desktopFile);

    // Starts the entry's program detached from this process. False when the
    // entry cannot be read or its program cannot be started.
    virtual bool launch(const QString& desktopFile) = 0;
};
