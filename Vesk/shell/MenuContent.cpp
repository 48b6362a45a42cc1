/*
 * Builds the tray menu as a plain list of rows, and connects that list to the running program.
 * `current()` takes a snapshot of the live state, `live()` gives the callbacks, and `rows()` turns
 * the two into rows without asking any service itself. A click runs a row's callback, which
 * changes a service or a setting but not the row, so a change shows once the state is read and the
 * rows are built again. `followSettings()` tells the owner of the menu when some of that state has
 * changed.
 */
#include "shell/MenuContent.h"
#include "shell/QuitSignals.h"

#include "agents/AgentStore.h"
#include "app/Access.h"
#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "app/Permissions.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "calls/AgentCall.h"
#include "claudeapp/view/DockEntry.h"
#include "guide/Guide.h"
#include "paste/ClaudeAppSettings.h"
#include "platform/Defaults.h"
#include "platform/PermissionProbe.h"
#include "platform/SettingKey.h"
#include "prompts/Expander.h"
#include "prompts/view/CommandsWindow.h"
#include "prompts/view/LensWindow.h"
#include "settings/Site.h"
#include "settings/view/SettingsWindow.h"
#include "setup/view/SetupChecklist.h"
#include "setup/view/Welcome.h"
#include "shell/ScreenshotKeys.h"
#include "teamchat/view/TeamChatWindow.h"
#include "usage/UsageOnUse.h"
#include "voice/VoiceAgent.h"

#include <QCoreApplication>
#include <algorithm>

namespace MenuContent {
namespace {

Row button(const QString& id, const QString& title, std::function<void()> action, bool visible = true)
{
    Row r;
    r.id = id;
    r.kind = Kind::button;
    r.title = title;
    r.action = std::move(action);
    r.visible = visible;
    return r;
}

// The row remembers the state it was drawn with, and a click sends the opposite: drawn on, it
// calls `set(false)`. A second click on the same row sends `false` again, so the rows must be
// rebuilt after a change. Without a setter the action stays empty.
Row toggle(const QString& id, const QString& title, bool on, const std::function<void(bool)>& set, bool visible = true)
{
    Row r;
    r.id = id;
    r.kind = Kind::toggle;
    r.title = title;
    r.checked = on;
    r.visible = visible;
    if (set) r.action = [set, on] { set(!on); };
    return r;
}

// Nothing here keeps choices exclusive: callers do, by comparing each row with the one current
// value. Picking the row already chosen runs `pick` again.
Row choice(const QString& id, const QString& title, bool chosen, std::function<void()> pick, bool visible = true)
{
    Row r;
    r.id = id;
    r.kind = Kind::choice;
    r.title = title;
    r.checked = chosen;
    r.visible = visible;
    r.action = std::move(pick);
    return r;
}

Row separator(const QString& id)
{
    Row r;
    r.id = id;
    r.kind = Kind::separator;
    return r;
}

// Wraps a copy of an action that may be unset, so the row's callback can always be called and
// simply does nothing when there is none behind it.
template <typename F>
std::function<void()> call(const F& f)
{
    return [f] {
        if (f) f();
    };
}

// Sorts its own copy, leaving the state's order alone. The comparison goes by character code, not
// by locale, so "Zeta" comes before "alpha".
QList<Lens> byName(QList<Lens> lenses)
{
    std::sort(lenses.begin(), lenses.end(), [](const Lens& a, const Lens& b) { return a.name < b.name; });
    return lenses;
}

Row agentMode(const State& state, const Actions& actions)
{
    Row picker;
    picker.id = QStringLiteral("mode");
    picker.kind = Kind::submenu;
    picker.title = QStringLiteral("Agent mode");
    // No mode becomes the empty string, which checks "None". A mode naming a lens that is not in
    // the list leaves every row unchecked.
    const QString chosen = state.agentMode.value_or(QString());
    // The callbacks hold copies of the setter and of the lens name, because rows may outlive the
    // `actions` and `state` passed in by reference.
    const auto set = actions.setAgentMode;
    picker.children << choice(QStringLiteral("mode:"), QStringLiteral("None"), chosen.isEmpty(), [set] {
        if (set) set(std::nullopt);
    });
    for (const Lens& lens : byName(state.lenses))
        picker.children << choice(QStringLiteral("mode:") + lens.name, lens.name, chosen == lens.name, [set, name = lens.name] {
            if (set) set(name);
        });
    return picker;
}

}  // namespace

// What the user types for a lens: its abbreviation when the table has one, else a semicolon and
// its name. With only "brief" mapped to ";b", "brief" gives ";b" and "recap" gives ";recap". An
// entry that is present but empty is returned as it stands.
QString trigger(const QString& lens, const QMap<QString, QString>& abbreviations)
{
    const auto it = abbreviations.constFind(lens);
    return it != abbreviations.constEnd() ? *it : u';' + lens;
}

// Rows that do not apply are mostly kept in the list with `visible` false, so their ids can be
// found in any state. The rows for agents and lenses are the exception: they come and go with the
// state's lists. Ids carry a prefix such as "open:" or "lens:" to keep an agent and a lens of the
// same name apart.
QList<Row> rows(const State& s, const Actions& a)
{
    QList<Row> out;
    // A call in progress is never out of sight: said first, with the way back to it.
    const bool onCall = s.callWith.has_value();
    Row callNote;
    callNote.id = QStringLiteral("call");
    callNote.kind = Kind::text;
    // The title is built even when no call is on and the row is hidden, hence the fallback instead
    // of reading the optional directly.
    callNote.title = QStringLiteral("On a call with ") + s.callWith.value_or(QString());
    callNote.enabled = false;
    callNote.visible = onCall;
    out << callNote;
    out << button(QStringLiteral("showCall"), QStringLiteral("Show the Call"), call(a.showCall), onCall);
    Row callEnd = separator(QStringLiteral("callSeparator"));
    callEnd.visible = onCall;
    out << callEnd;
    out << toggle(QStringLiteral("talk"), QStringLiteral("Talk to ") + s.personaName + QStringLiteral(": talk keys on"),
                  s.talkKeysOn, a.setTalkKeysOn);
    out << button(QStringLiteral("guide"), QStringLiteral("Guide me…"), call(a.startGuide));
    out << button(QStringLiteral("commands"), QStringLiteral("Vuzeze Zedireri…"), call(a.toggleCommands));
    out << button(QStringLiteral("usage"), QStringLiteral("Usage…"), call(a.toggleUsage));
    Row settings = button(QStringLiteral("settings"), QStringLiteral("Settings…"), call(a.openSettings));
    settings.keys = QStringLiteral("Ctrl+,");
    out << settings;
    // The tray has no Help menu: the setup checklist is reopened from here.
    out << button(QStringLiteral("setupChecklist"), QStringLiteral("Setup Checklist…"), call(a.openSetupChecklist));
    out << button(QStringLiteral("feedback"), QStringLiteral("Send Feedback…"), call(a.composeFeedback));
    out << toggle(QStringLiteral("overlay"), QStringLiteral("Show overlay"), s.overlayVisible, a.setOverlayVisible);
    out << agentMode(s, a);
    for (const AgentEntry& agent : s.agents)
        out << button(QStringLiteral("open:") + agent.name, QStringLiteral("Open ") + agent.title + u'…',
                      [f = a.openAgentChat, name = agent.name] {
                          // The agent is passed on by name, not by the title shown, since the name
                          // is what the action looks it up with.
                          if (f) f(name);
                      });
    out << separator(QStringLiteral("separator1"));

    out << toggle(QStringLiteral("shortcuts"), QStringLiteral("Shortcuts in Claude"), s.expanderEnabled,
                  a.setExpanderEnabled, s.expanderTrusted);
    // Shown exactly when the shortcuts toggle above is hidden: both depend on `expanderTrusted`,
    // with opposite sense.
    out << button(QStringLiteral("allowShortcuts"), QStringLiteral("Allow Accessibility to turn on shortcuts…"),
                  call(a.askForShortcuts), !s.expanderTrusted);
    // Disabled rows that only tell what to type: a lens "brief" with the summary "Short answers"
    // and no abbreviation reads ";brief  Short answers".
    for (const Lens& lens : byName(s.lenses)) {
        Row text;
        text.id = QStringLiteral("lens:") + lens.name;
        text.kind = Kind::text;
        text.title = trigger(lens.name, s.abbreviations) + QStringLiteral("  ") + lens.summary;
        text.enabled = false;
        out << text;
    }
    out << button(QStringLiteral("editLenses"), QStringLiteral("Edit lenses…"), call(a.openLenses));
    out << separator(QStringLiteral("separator2"));

    out << toggle(QStringLiteral("screenshot"), QStringLiteral("Screenshot with ") + s.keysLabel, s.screenshotKeysOn,
                  a.setScreenshotKeysOn, s.canCapture);
    // Needs both the right to capture and the labs setting; either one missing hides it, whatever
    // `askAfterCapture` holds.
    out << toggle(QStringLiteral("circleAsk"), QStringLiteral("Circle + ask"), s.askAfterCapture, a.setAskAfterCapture,
                  s.canCapture && s.circleAsk);
    Row section;
    section.id = QStringLiteral("screenshotMode");
    section.kind = Kind::section;
    section.title = QStringLiteral("Screenshot mode");
    section.enabled = false;
    section.visible = s.canCapture;
    out << section;
    const auto setMode = a.setCaptureMode;
    // The first of each pair is the value stored and compared, the second only the text shown. A
    // stored mode that is neither "area" nor "draw" leaves both unchecked.
    for (const auto& [mode, title] : {std::pair{QStringLiteral("area"), QStringLiteral("Select area")},
                                      std::pair{QStringLiteral("draw"), QStringLiteral("Draw to highlight")}})
        out << choice(QStringLiteral("screenshotMode:") + mode, title, s.captureMode == mode, [setMode, mode = mode] {
            if (setMode) setMode(mode);
        }, s.canCapture);
    out << button(QStringLiteral("allowScreenshots"), QStringLiteral("Screenshots need Screen Recording: allow…"),
                  call(a.allowScreenshots), !s.canCapture);
    out << button(QStringLiteral("resetNumbering"), QStringLiteral("Reset picture numbering (🖼 1 next)"),
                  call(a.resetPictureNumbering), s.numberPictures);
    out << button(QStringLiteral("allowAccess"),
                  QStringLiteral("Screenshots and paste need ") + s.accessLabel + QStringLiteral(": allow…"),
                  call(a.allowAccessibility), !s.accessibility);
    // Goes away only when both permissions are there: accessibility granted but screen refused
    // still shows it. `screen` is read apart from `canCapture`, which governs the screenshot rows.
    out << button(QStringLiteral("permissions"), QStringLiteral("Permissions…"), call(a.openPermissions),
                  !(s.accessibility && s.screen));
    out << separator(QStringLiteral("separator3"));
    Row quit = button(QStringLiteral("quit"), QStringLiteral("Quit ") + s.appName, call(a.quit));
    quit.keys = QStringLiteral("Ctrl+Q");
    out << quit;
    return out;
}

// Searches depth first, a row before its children, and gives the first match, hidden rows
// included. The pointer leads into the caller's list, so it is good only while that list lives
// unchanged; do not pass a temporary.
const Row* find(const QList<Row>& rows, const QString& id)
{
    for (const Row& row : rows) {
        if (row.id == id) return &row;
        if (const Row* inner = find(row.children, id)) return inner;
    }
    return nullptr;
}

}  // namespace MenuContent

// Where the tray menu's rows read their state and send their actions.
namespace MenuContent {
namespace {

// Each key read here is followed in followSettings().
const SettingKey<bool> circleAskKey{"labs.circleAsk", false};

}  // namespace

QString abbreviationsFile()
{
    return Flavor::data() + QStringLiteral("/lenses/abbreviations.json");
}

// All or nothing: a file with one text entry and one number gives an empty table, even if the text
// entry was already copied. Empty also stands for a file that gives no object, and `trigger()`
// then falls back to the lens names.
QMap<QString, QString> readAbbreviations()
{
    const auto object = Json::readObject(abbreviationsFile());
    if (!object) return {};
    QMap<QString, QString> out;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        // One entry that is not text spoils the file, as a name-to-text table.
        if (!it.value().isString()) return {};
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

// Reads everything afresh, the abbreviations file included, so an edit to that file shows at the
// next call though nothing here watches it.
State current()
{
    State s;
    s.appName = AppName::shown();
    // Read without making the call object: most starts never call.
    if (const AgentCall* call = Owner::current().find<AgentCall>(); call && call->chat()) s.callWith = call->name();
    s.personaName = Mirel::name();
    s.accessLabel = Access::label();
    s.talkKeysOn = VoiceAgent::shared().enabled();
    s.overlayVisible = DockEntry::visible();
    for (const Agent& agent : AgentStore::shared().agents()) s.agents << AgentEntry{agent.name, agent.title()};
    s.agentMode = AgentStore::shared().mode();
    // There may be no expander. Both flags are then false, so the menu offers the Accessibility
    // row instead of the toggle, and the lenses come from a store located directly.
    const Expander* expander = Expander::current();
    s.expanderTrusted = expander && expander->trusted();
    s.expanderEnabled = expander && expander->enabled();
    const LensStore lenses = expander ? expander->lenses() : LensStore::locate();
    for (const QString& name : lenses.active().keys()) s.lenses << Lens{name, lenses.summary(name)};
    s.abbreviations = readAbbreviations();
    s.canCapture = ScreenshotKeys::canCapture();
    s.screenshotKeysOn = ScreenshotKeys::screenshotKeysOn();
    s.keysLabel = ScreenshotKeys::keysLabel();
    s.circleAsk = Defaults::shared().get(circleAskKey);
    s.askAfterCapture = ScreenshotKeys::askAfterCapture();
    s.captureMode = ScreenshotKeys::captureMode();
    s.numberPictures = Defaults::shared().get(ClaudeAppSettings::numberPictures);
    s.accessibility = Permissions::shared().accessibility();
    s.screen = Permissions::shared().screen();
    return s;
}

// The new values are ignored, as `follow` is expected to read the state again. Each subscription
// keeps its own copy of `follow`, so whatever that captures by reference must live as long as
// `context`.
void followSettings(const QObject* context, const std::function<void()>& follow)
{
    Defaults& defaults = Defaults::shared();
    defaults.watch(Mirel::nameKey, context, [follow](const QString&) { follow(); });
    defaults.watch(circleAskKey, context, [follow](bool) { follow(); });
    defaults.watch(ClaudeAppSettings::numberPictures, context, [follow](bool) { follow(); });
    // The voice agent's own signal: it comes once its state has the new value.
    QObject::connect(&VoiceAgent::shared(), &VoiceAgent::enabledChanged, context, [follow](bool) { follow(); });
}

// The lambdas capture nothing and look their objects up at the click. Actions made once therefore
// stay usable when the expander or the call appears or goes later.
Actions live()
{
    Actions a;
    a.showCall = [] {
        // Looked up again because the call may have ended since the row was drawn; the click then
        // does nothing.
        const AgentCall* call = Owner::current().find<AgentCall>();
        if (call && call->chat()) TeamChatWindows::open(*call->chat());
    };
    a.setTalkKeysOn = [](bool on) { VoiceAgent::shared().setEnabled(on); };
    a.startGuide = &Guide::start;
    a.toggleCommands = &CommandsWindow::toggle;
    a.toggleUsage = &UsageOnUse::toggle;
    a.openSettings = &SettingsWindow::open;
    a.openSetupChecklist = &SetupChecklist::show;
    a.composeFeedback = &Feedback::compose;
    a.setOverlayVisible = &DockEntry::setVisible;
    a.setAgentMode = [](const std::optional<QString>& mode) { AgentStore::shared().setMode(mode); };
    a.openAgentChat = [](const QString& name) {
        // An agent that is no longer found under this name opens no window.
        if (const auto agent = AgentStore::shared().views().agentNamed(name)) TeamChatWindows::open(*agent);
    };
    a.setExpanderEnabled = [](bool on) {
        if (Expander* expander = Expander::current()) expander->setEnabled(on);
    };
    // The order matters: the request comes first, then the probe is read and its answer handed to
    // the expander. An answer that is still no leaves the expander untrusted.
    a.askForShortcuts = [] {
        PermissionProbe::shared().requestAccessibility();
        if (Expander* expander = Expander::current()) expander->setTrusted(PermissionProbe::shared().accessibility());
    };
    // Uses the same choice of store as `current()`, so the window edits the lenses the menu lists.
    a.openLenses = [] { LensWindow::open(Expander::current() ? Expander::current()->lenses() : LensStore::locate()); };
    a.setScreenshotKeysOn = &ScreenshotKeys::setScreenshotKeysOn;
    a.setAskAfterCapture = &ScreenshotKeys::setAskAfterCapture;
    a.setCaptureMode = &ScreenshotKeys::setCaptureMode;
    a.allowScreenshots = [] {
        Permissions::shared().fix();
        // Passes the probe's answer on to `ScreenshotKeys`, where `current()` reads it. Once it is
        // yes, the next build swaps this row for the capture rows.
        ScreenshotKeys::setCanCapture(PermissionProbe::shared().screenCapture());
    };
    a.resetPictureNumbering = [] {
        Defaults::shared().set(ClaudeAppSettings::picturesAt, 0.0);
        Log::line(QStringLiteral("pictures: numbering starts over"));
    };
    a.allowAccessibility = [] { Permissions::shared().fix(Permissions::Which::accessibility); };
    a.openPermissions = &Welcome::open;
    // The launcher keeps the program running when its last window closes, so ending it takes an
    // explicit quit such as this one.
    a.quit = [] { QuitSignals::quit(QStringLiteral("Quit")); };
    return a;
}

}  // namespace MenuContent
