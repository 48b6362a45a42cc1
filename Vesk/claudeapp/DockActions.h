#pragma once
#include "agents/StoreViews.h"
#include "base/Later.h"

#include <QString>
#include <functional>

class AgentStore;
class Highlighter;
class LensStore;
class Permissions;
class SessionButtonState;
namespace DockTiles {
struct Session;
}

// What the dock's tiles do when clicked. Claude's menu items are pressed
// through a runner that answers whether the press went through.
namespace DockActions {

using MenuRunner = std::function<void(const QString& title, std::function<void(bool)> done)>;
// Claude's menus by default; empty puts that back.
void setMenuRunner(MenuRunner runner);
void setSchedule(Later::Schedule schedule);
void setBeep(std::function<void()> beep);
// Where lens texts go; Claude's message box by default.
void setPaste(std::function<void(const QString&)> paste);

// Presses the button's menu item; when Claude cannot take it: the beep and the idle note.
void pressSession(const DockTiles::Session& session, SessionButtonState& state);
// Opens a new conversation and, once that press went through, pastes the lens
// 1.2 s later; a failed press pastes nothing, or the lens would land in the
// conversation already open.
void newSession(const LensStore& lenses, const QString& lens);
static constexpr int lensPasteMs = 1200;
// Pastes the lens's text into Claude; a lens without one does nothing.
void pasteLens(const LensStore& lenses, const QString& lens);

// The screenshot tile and its hint.
void screenshotClicked(Highlighter& highlighter, Permissions& permissions);
void hintClicked(Permissions& permissions);

// The unread list: the agent's chat, or, when the agent is gone, that run marked seen.
void openUnread(AgentStore& store, const StoreViews::Unread& unread, const std::function<void(const Agent&)>& open);
void markAllRead(AgentStore& store);

}  // namespace DockActions
