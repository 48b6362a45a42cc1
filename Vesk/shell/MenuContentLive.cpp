// Where the tray menu's rows read their state and send their actions.
#include "claudeapp/view/DockEntry.h"
#include "shell/MenuContent.h"

#include "agents/AgentStore.h"
#include "app/Access.h"
#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "app/Permissions.h"
#include "base/Json.h"
#include "base/Log.h"
#include "paste/ClaudeAppSettings.h"
#include "guide/Guide.h"
#include "platform/Defaults.h"
#include "platform/PermissionProbe.h"
#include "platform/SettingKey.h"
#include "prompts/Expander.h"
#include "prompts/view/CommandsWindow.h"
#include "prompts/view/LensWindow.h"
#include "setup/view/Welcome.h"
#include "shell/ScreenshotKeys.h"
#include "voice/VoiceAgent.h"
#include "usage/UsageOnUse.h"
#include "settings/Site.h"
#include "settings/view/SettingsWindow.h"
#include "setup/view/SetupChecklist.h"
#include "teamchat/view/TeamChatWindow.h"

#include <QCoreApplication>

namespace MenuContent {
namespace {

// Each key read here is followed in followSettings().
const SettingKey<bool> circleAskKey{"labs.circleAsk", false};

}  // namespace

QString abbreviationsFile()
{
    return Flavor::data() + QStringLiteral("/lenses/abbreviations.json");
}

// Reads the file anew on every call, so an edit on disk shows the next time current() runs. It is
// all or nothing: {"a": ";x", "b": ";y"} gives two entries, while {"a": ";x", "b": 3} gives an
// empty map, with "a" dropped as well.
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

// Takes a snapshot: rows built from it stay as they are until the caller asks again. The tray menu
// does so before each opening, and when a followed change arrives while it is open.
State current()
{
    State s;
    s.appName = AppName::shown();
    s.personaName = Mirel::name();
    s.accessLabel = Access::label();
    s.talkKeysOn = VoiceAgent::shared().enabled();
    s.overlayVisible = DockEntry::visible();
    for (const Agent& agent : AgentStore::shared().agents()) s.agents << AgentEntry{agent.name, agent.title()};
    s.agentMode = AgentStore::shared().mode();
    // There may be no expander. Both flags are then false and the lenses come from
    // LensStore::locate(), so the list does not depend on a running expander.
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

// The new values passed along are ignored: `follow` is expected to read everything again through
// current(), as the tray menu's redraw does. Each lambda holds its own copy of `follow`, so the
// caller's may go out of scope. Call this once for a context; a second call connects the voice
// agent's signal again, and `follow` would run twice for each change.
void followSettings(const QObject* context, const std::function<void()>& follow)
{
    Defaults& defaults = Defaults::shared();
    defaults.watch(Mirel::nameKey, context, [follow](const QString&) { follow(); });
    defaults.watch(circleAskKey, context, [follow](bool) { follow(); });
    defaults.watch(ClaudeAppSettings::numberPictures, context, [follow](bool) { follow(); });
    // The voice agent's own signal: it comes once its state has the new value.
    QObject::connect(&VoiceAgent::shared(), &VoiceAgent::enabledChanged, context, [follow](bool) { follow(); });
}

// The lambdas capture nothing: each looks up its store, expander or probe when it runs. A row
// clicked long after it was drawn therefore works on the objects of that moment.
Actions live()
{
    Actions a;
    a.setTalkKeysOn = [](bool on) { VoiceAgent::shared().setEnabled(on); };
    a.startGuide = &Guide::start;
    a.toggleCommands = &CommandsWindow::toggle;
    a.toggleUsage = &UsageOnUse::toggle;
    a.openSettings = &SettingsWindow::open;
    a.openSetupChecklist = &SetupChecklist::show;
    a.composeFeedback = &Feedback::compose;
    a.setOverlayVisible = &DockEntry::setVisible;
    a.setAgentMode = [](const std::optional<QString>& mode) { AgentStore::shared().setMode(mode); };
    // The agent may have gone since the row was drawn, so the name is looked up again; nothing
    // opens when it is not found.
    a.openAgentChat = [](const QString& name) {
        if (const auto agent = AgentStore::shared().views().agentNamed(name)) TeamChat::open(*agent);
    };
    a.setExpanderEnabled = [](bool on) {
        if (Expander* expander = Expander::current()) expander->setEnabled(on);
    };
    // Order matters: the request goes out first, then the probe's answer, yes or no, is handed to
    // the expander. Read earlier, it would be the answer from before the request.
    a.askForShortcuts = [] {
        PermissionProbe::shared().requestAccessibility();
        if (Expander* expander = Expander::current()) expander->setTrusted(PermissionProbe::shared().accessibility());
    };
    // Falls back the same way as current(), so the window gets its lenses from where the menu did.
    a.openLenses = [] { LensWindow::open(Expander::current() ? Expander::current()->lenses() : LensStore::locate()); };
    a.setScreenshotKeysOn = &ScreenshotKeys::setScreenshotKeysOn;
    a.setAskAfterCapture = &ScreenshotKeys::setAskAfterCapture;
    a.setCaptureMode = &ScreenshotKeys::setCaptureMode;
    a.allowScreenshots = [] {
        Permissions::shared().fix();
        ScreenshotKeys::setCanCapture(PermissionProbe::shared().screenCapture());
    };
    // Only picturesAt is written; numberPictures, which current() reads, keeps its value.
    a.resetPictureNumbering = [] {
        Defaults::shared().set(ClaudeAppSettings::picturesAt, 0.0);
        Log::line(QStringLiteral("pictures: numbering starts over"));
    };
    a.allowAccessibility = [] { Permissions::shared().fix(Permissions::Which::accessibility); };
    a.openPermissions = &Welcome::open;
    // exit, not quit: quit asks every window to close first, and a window that keeps
    // itself open (a wizard, an alert) would cancel it.
    a.quit = [] { QCoreApplication::exit(0); };
    return a;
}

}  // namespace MenuContent
