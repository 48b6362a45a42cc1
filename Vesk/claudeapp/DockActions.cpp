/*
 * Carries out clicks on the dock by passing them to Claude's menus, the highlighter, the
 * permissions or the agent store. Menu presses report back through a callback, and what follows,
 * such as a beep or a delayed paste, happens there. The runner, schedule, beep and paste function
 * are process-wide settings; while one is empty, the built-in behaviour is used. The choice of
 * what a permission-related click means is made in DockTiles and only acted on here.
 */
#include "claudeapp/DockActions.h"

#include "agents/AgentStore.h"
#include "agents/StoreViews.h"
#include "app/Permissions.h"
#include "claudeapp/DockTiles.h"
#include "claudeapp/Highlighter.h"
#include "claudeapp/SessionButtonState.h"
#include "paste/PasterDelivery.h"
#include "platform/PermissionProbe.h"
#include "platform/Sounds.h"
#include "prompts/CommandsModel.h"
#include "prompts/LensStore.h"

#include <QPointer>
#include <memory>

namespace DockActions {
namespace {

MenuRunner& runner()
{
    static MenuRunner r;
    return r;
}

Later::Schedule& schedule()
{
    static Later::Schedule s;
    return s;
}

std::function<void()>& beep()
{
    static std::function<void()> b;
    return b;
}

std::function<void(const QString&)>& paste()
{
    static std::function<void(const QString&)> p;
    return p;
}

void run(const QString& title, std::function<void(bool)> done)
{
    if (runner()) runner()(title, std::move(done));
    else CommandsModel::run(title, std::move(done));
}

void later(int ms, std::function<void()> work)
{
    const Later::Schedule s = schedule() ? schedule() : Later::mainQueue();
    // This function returns before the work is due, so the scheduled object is kept in a holder
    // that its own callback shares. Clearing the holder after the work ends that cycle.
    auto holder = std::make_shared<std::unique_ptr<QObject>>();
    *holder = s(ms, [holder, work = std::move(work)] {
        work();
        holder->reset();
    });
}

}  // namespace

void setMenuRunner(MenuRunner r) { runner() = std::move(r); }
void setSchedule(Later::Schedule s) { schedule() = std::move(s); }
void setBeep(std::function<void()> b) { beep() = std::move(b); }
void setPaste(std::function<void(const QString&)> p) { paste() = std::move(p); }

void pressSession(const DockTiles::Session& session, SessionButtonState& state)
{
    // The answer may come after the button is gone; then there is neither a beep nor a note.
    QPointer<SessionButtonState> guard(&state);
    const QString idle = DockTiles::idleNote;
    run(session.menu, [guard, idle](bool pressed) {
        if (pressed || !guard) return;
        if (beep()) beep()();
        else Sounds::shared().beep();
        guard->failed(idle);
    });
}

void newSession(const LensStore& lenses, const QString& lens)
{
    // The paste happens long after this call returns, so the callbacks carry their own copy of the
    // store. The lens's text is thus the one from the moment of the click.
    const LensStore store = lenses;
    run(QStringLiteral("New Session"), [store, lens](bool pressed) {
        if (!pressed) return;
        later(lensPasteMs, [store, lens] { pasteLens(store, lens); });
    });
}

void pasteLens(const LensStore& lenses, const QString& lens)
{
    const auto text = lenses.expansion(lens);
    if (!text) return;
    if (paste()) paste()(*text);
    else PasterDelivery::pasteIntoClaude(*text);
}

void screenshotClicked(Highlighter& highlighter, Permissions& permissions)
{
    // The tile's decision needs the permission state, the number of open panels and a direct probe
    // of the system.
    const bool preflight = PermissionProbe::shared().screenCapture();
    switch (DockTiles::tileClick(permissions.screen(), highlighter.panelCount(), preflight)) {
    case DockTiles::TileClick::askForScreen: permissions.fix(Permissions::Which::screen); return;
    case DockTiles::TileClick::nothing: return;
    case DockTiles::TileClick::capture:
        // Set before begin(), so the capture already knows it came from the button when it starts.
        highlighter.setFromButton(true);
        highlighter.begin();
        return;
    case DockTiles::TileClick::askAgain:
        permissions.fix();
        // Probed again instead of reusing preflight, since fix() may have changed the answer.
        highlighter.setCanCapture(PermissionProbe::shared().screenCapture());
        return;
    }
}

void hintClicked(Permissions& permissions)
{
    switch (DockTiles::hintClick(permissions.sentToSettings(), permissions.screen())) {
    case DockTiles::HintClick::reopen: Permissions::reopen(); return;
    case DockTiles::HintClick::fixAccessibility: permissions.fix(Permissions::Which::accessibility); return;
    case DockTiles::HintClick::fixScreen: permissions.fix(Permissions::Which::screen); return;
    }
}

void openUnread(AgentStore& store, const StoreViews::Unread& unread, const std::function<void(const Agent&)>& open)
{
    if (const auto agent = store.views().agentNamed(unread.agent)) open(*agent);
    else store.operations().markSeen({unread.run});
}

// The runs are gathered first and marked in a single call, so the unread list is not changed while
// it is being walked.
void markAllRead(AgentStore& store)
{
    QList<Run> runs;
    for (const StoreViews::Unread& u : store.views().unreadRuns()) runs << u.run;
    store.operations().markSeen(runs);
}

}  // namespace DockActions
