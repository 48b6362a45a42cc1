#pragma once
struct Agent;
class QString;
class QWidget;

// The hub window ("Teamwork", "Workspace" in edition ostrilla): made on first
// showing over the shared store, the hub's state and the shared people, and
// kept when closed, so a reopened window shows what it showed.
namespace AgentWindows {
// Makes the window the first time (filling the screen when it is not filled
// yet), then brings it forward as the active window.
void show();
// The hub on an empty new-mission form, on the gallery's "Blank" tab.
void newMission();
// The hub on the full form of the agent's saved mission; the gallery tab and the
// goal stay as they were.
void editMission(const Agent& agent);
// The shelf selected, with the fleet chart shown while the window comes up.
void showShelf();
// The agent's mission selected, every status shown when asked.
void showMission(const Agent& agent, bool allStatuses);
// The agent selected (its mission, or nothing for an agent without one).
void showAgent(const Agent& agent);
// The fleet chart shown beside the reading pane.
void showFleet();
// The full form over the saved mission of the agent of that name; nothing for
// an agent without a mission.
void missionForm(const QString& agent);
// The window, once made.
QWidget* window();
QString title();
// Lets the store (a screenshot waiting for the assistant) point the hub at an
// agent and show it. Called once at start.
void install();
}  // namespace AgentWindows
