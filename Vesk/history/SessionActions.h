#pragma once
#include "history/HistoryMenuItem.h"
#include "history/HistorySession.h"
#include "platform/SettingKey.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// Taking a Claude Code session elsewhere: the Claude app, a terminal, the file
// manager, the clipboard. The menu entries of a session row and a turn row end
// with these.
namespace SessionActions {

// The developer entries show while this is on.
inline const SettingKey<bool> devTools{"dev.tools", false};

// The entries for one session: "Open in Claude", then, with `dev`, the
// developer entries after a separator.
QList<HistoryMenuItem> items(const HistorySession& session, bool dev);

// What the engine's "app-session" answer says to do.
enum class Outcome { otherAccount, openInApp, importOffer };
// `appId` gets the id the Claude app opens the session by, for openInApp.
Outcome outcomeOf(const QByteArray& out, QString* appId = nullptr);
// Asks the engine where the session lives, off the main thread and within a
// time limit, then opens it or shows the alert that fits. Nothing without an
// engine root, or when the engine does not answer. `done` follows the outcome.
void openInClaude(const HistorySession& session, std::function<void(std::optional<Outcome>)> done = {});

// A text quoted for sh: in single quotes, each "'" written as '\''.
QString quote(const QString& text);
// "cd <folder> && <command>" while the folder exists, else the command alone.
QString shellLine(const QString& command, const QString& folder);
// "claude --resume <id>", the id quoted: an id is data, never a command.
QString resumeCommand(const HistorySession& session);
// Runs the command in a new terminal window, in the folder when it exists.
// A terminal that cannot start is logged "history: Terminal: <error>".
void terminal(const QString& command, const QString& folder);

// claude://code/new?folder=<project, percent-encoded>.
std::optional<QUrl> newSessionLink(const QString& project);
// Opens a link with the desktop; a text that is no valid link does nothing.
bool open(const QString& link);

}  // namespace SessionActions

// The separate application that brings sessions of another Claude account back
// into the Claude app's sidebar: started when installed, else explained.
namespace Ambrevive {

inline const QString desktopId = QStringLiteral("com.dunmarra.ambrevive.desktop");
void open();

}  // namespace Ambrevive
