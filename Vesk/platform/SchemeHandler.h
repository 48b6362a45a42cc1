#pragma once
#include <QByteArray>
#include <QString>

// Declares an edition's link scheme to the desktop, for the user alone: a
// desktop entry in ~/.local/share/applications whose MimeType is
// x-scheme-handler/<scheme>, made the default handler in ~/.config/mimeapps.list
// unless the user already chose one. No root needed; xdg-open then starts the
// program (or hands the link to the running one).
namespace SchemeHandler {

struct Entry {
    QString edition;  // "tromble" …: names the file and is handed to the program
    QString name;     // shown in the desktop's menus
    QString scheme;
    QString program;  // the program's absolute path
    QString icon;     // the icon file's absolute path; none when empty
};

QString fileName(const QString& edition);  // "vesk-<edition>.desktop"
QByteArray desktopFile(const Entry& entry);
QString applicationsFolder();  // $XDG_DATA_HOME/applications, else ~/.local/share/applications
QString mimeAppsPath();        // $XDG_CONFIG_HOME/mimeapps.list, else ~/.config/mimeapps.list

// `mimeapps` with `mimeType` handled by `desktopFile` under [Default Applications];
// unchanged when that section already names a handler for it.
QByteArray withDefault(const QByteArray& mimeapps, const QString& mimeType, const QString& desktopFile);

// Writes what differs. False when a file could not be written; an unreadable
// mimeapps.list is left alone.
bool install(const Entry& entry);

}  // namespace SchemeHandler
