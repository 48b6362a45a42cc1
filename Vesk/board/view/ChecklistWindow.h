#pragma once
#include <QString>

class ChecklistModel;
class ChecklistWindowView;
class QWidget;

// Opens the board windows: one per board key ("repo:<folder>" or
// "mission:<id>") for the life of the process, hidden when closed and
// brought back, with its board loaded again, by the next open. Main thread only.
namespace ChecklistWindow {

// The window of that board's scope; the board only gives the scope, the key
// and the first title. The window shows the board kept for the key.
void open(const ChecklistModel& board);
// The board of a repository folder, as the checklist flag asks for it.
void openRepo(const QString& repo);
// A mission's board, first titled with the mission's display title.
void open(const QString& mission, const QString& title);
// Closes the first workspace's board when it is the active window of the
// active application; otherwise opens it (the engine root's board without a
// workspace, the empty repository's without a root).
void toggleWorkspace();

// The window and board kept for a key, if any.
QWidget* window(const QString& key);
ChecklistModel* board(const QString& key);
ChecklistWindowView* content(const QString& key);

}  // namespace ChecklistWindow
