#pragma once
#include "history/HistoryFolder.h"
#include "history/HistoryMenuItem.h"
#include "history/HistorySession.h"
#include "history/HistoryTurn.h"
#include "history/PinnedTurn.h"

#include <QList>

class HistoryModel;

// The history window's menus as data. The actions act on the model given,
// which must outlive the menu.
namespace HistoryMenus {

// A session row's context menu; `pinned` for a row of the pinned section.
QList<HistoryMenuItem> sessionRow(HistoryModel& model, const HistorySession& session, bool pinned, bool dev);
// A turn row's context menu; `pinMark` whether the row shows its pin.
QList<HistoryMenuItem> turnRow(HistoryModel& model, const HistoryTurn& turn, bool pinMark, bool dev);
// A pinned answer's context menu.
QList<HistoryMenuItem> pinnedAnswer(HistoryModel& model, const PinnedTurn& pin);
// A folder header's context menu.
QList<HistoryMenuItem> folderHeader(HistoryModel& model, const HistoryFolder& folder);
// The sessions column's filter menu.
QList<HistoryMenuItem> filter(HistoryModel& model);

// A modal question for a name: the title, a prefilled 260 × 24 field, the
// given button and "Cancel". The text trimmed of spaces and tabs, or nothing.
std::optional<QString> ask(const QString& title, const QString& name, const QString& button);
// The new-folder question and its answer: a folder made with the name, its id.
std::optional<QString> askNewFolder(HistoryModel& model);

inline const QString filterTooltip =
    QStringLiteral("Filter: active or archived sessions (archived in the Claude app), and ones not in the Claude app");
inline const QString newFolderTooltip =
    QStringLiteral("New folder. Drag sessions into it, or right-click a session \u2192 Move to Folder");

}  // namespace HistoryMenus
