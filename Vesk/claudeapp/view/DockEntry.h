#pragma once
#include <QStringList>
#include <functional>

class QObject;

// The live dock as the rest of the program reaches it: made once at start,
// reopened, opened by "--dock-open", shown or hidden by the menus and settings.
namespace DockEntry {

// Makes the live controller and, in the next turn, its panel; the panel is
// registered with the window fill. Answers the controller for its owner to keep.
// `beforeShown` runs once the panel is made and before it is shown: what it brings
// in (the store's first agents) is in the panel's first frame.
QObject* create(std::function<void()> beforeShown = {});
void toggle();  // a reopen
void open();    // shows the dock, and expands it when it is collapsed
bool visible();
void setVisible(bool on);
// Shown in its place beside the app: the team chat window minimizes into it.
bool shownBeside();
// Marks the team chat window open or closed on the dock's tile.
void setChatWindowOpen(bool open);
// Calls `then` once the panel made by create() has drawn its first frame, or at
// the next turn when it is not shown; at most a couple of seconds after the call.
void afterFirstFrame(std::function<void()> then);
// The symbols a new panel shows, prepared ahead when it is made.
QStringList firstSymbols();

}  // namespace DockEntry
