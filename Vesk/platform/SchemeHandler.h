#pragma once
#include <QByteArray>
#include <QString>

// Declares an edition's link scheme to the desktop, for the user alone: a
// desktop entry in ~/.local/share/applications whose MimeType is
// x-scheme-handler/<scheme>, made the default handler in ~/.config/mimeapps.list
// unless the user already chose one. No root needed; xdg-open then starts the
// program (or hands the link to the running one). Where the installed package
// already declares the scheme for every user, no entry and no default of the user's
// own is written: they would outlive the package.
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
// The program an entry's Exec line starts, its quoting undone ("env" and its
// settings skipped); empty when the entry has no Exec line.
QString execProgram(const QByteArray& desktopFile);
// The system-wide entry for `edition` declaring `scheme`, in $XDG_DATA_DIRS
// (/usr/local/share:/usr/share when unset); empty when there is none.
QString systemEntry(const QString& edition, const QString& scheme);
QString applicationsFolder();  // $XDG_DATA_HOME/applications, else ~/.local/share/applications
QString mimeAppsPath();        // $XDG_CONFIG_HOME/mimeapps.list, else ~/.config/mimeapps.list

// `mimeapps` with `mimeType` handled by `desktopFile` under [Default Applications];
// unchanged when that section already names a handler for it.
QByteArray withDefault(const QByteArray& mimeapps, const QString& mimeType, const QString& desktopFile);
// `mimeapps` without a default of `mimeType` that names `desktopFile`.
QByteArray withoutDefault(const QByteArray& mimeapps, const QString& mimeType, const QString& desktopFile);

// `mimeapps` without the link defaults of ours (a "vesk-*.desktop" handling an
// x-scheme-handler) that name no entry in the user's applications folder.
QByteArray withoutStray(const QByteArray& mimeapps);
// Whether `entry` is the desktop entry the install of `program` put in its own
// prefix (the folder above the program's), which the program never rewrites.
bool installedBy(const QString& program, const QString& entry);

// Writes what differs. False when a file could not be written; an unreadable
// mimeapps.list is left alone. The user's own entries of any edition whose program
// is gone are removed first; so is this edition's where a system-wide one declares
// its scheme, and then no entry and no default of the user's own is written (one
// written before goes). An entry an install put in the user's data folder is left as
// it is while its program is there. Defaults of ours naming no entry of the user's go.
bool install(const Entry& entry);

}  // namespace SchemeHandler
