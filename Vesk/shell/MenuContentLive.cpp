// Where the tray menu's rows read their state and send their actions.
#include "shell/MenuContent.h"

#include "agents/AgentStore.h"
#include "app/Access.h"
#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "app/Permissions.h"
#include "base/Json.h"
#include "base/Log.h"
#include "platform/Defaults.h"
#include "platform/PermissionProbe.h"
#include "platform/SettingKey.h"
#include "shell/MenusPending.h"

#include <QCoreApplication>

namespace MenuContent {
namespace {

const SettingKey<bool> circleAskKey{"labs.circleAsk", false};
const SettingKey<bool> numberPicturesKey{"screenshots.number", true};
const SettingKey<qint64> picturesAtKey{"pictures.at", 0};

}  // namespace

QString abbreviationsFile()
{
    return Flavor::data() + QStringLiteral("/lenses/abbreviations.json");
}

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

State current()
{
    State s;
    s.appName = AppName::shown();
    s.personaName = Mirel::name();
    s.accessLabel = Access::label();
    s.talkKeysOn = MenusPending::talkKeysOn();
    s.overlayVisible = MenusPending::overlayVisible();
    for (const Agent& agent : AgentStore::shared().agents()) s.agents << AgentEntry{agent.name, agent.title()};
    s.agentMode = AgentStore::shared().mode();
    s.expanderTrusted = MenusPending::expanderTrusted();
    s.expanderEnabled = MenusPending::expanderEnabled();
    for (const MenusPending::Lens& lens : MenusPending::activeLenses()) s.lenses << Lens{lens.name, lens.summary};
    s.abbreviations = readAbbreviations();
    s.canCapture = MenusPending::canCapture();
    s.screenshotKeysOn = MenusPending::screenshotKeysOn();
    s.keysLabel = MenusPending::keysLabel();
    s.circleAsk = Defaults::shared().get(circleAskKey);
    s.askAfterCapture = MenusPending::askAfterCapture();
    s.captureMode = MenusPending::captureMode();
    s.numberPictures = Defaults::shared().get(numberPicturesKey);
    s.accessibility = Permissions::shared().accessibility();
    s.screen = Permissions::shared().screen();
    return s;
}

Actions live()
{
    Actions a;
    a.setTalkKeysOn = &MenusPending::setTalkKeysOn;
    a.startGuide = &MenusPending::startGuide;
    a.toggleCommands = &MenusPending::toggleCommands;
    a.toggleUsage = &MenusPending::toggleUsage;
    a.openSettings = &MenusPending::openSettings;
    a.composeFeedback = &MenusPending::composeFeedback;
    a.setOverlayVisible = &MenusPending::setOverlayVisible;
    a.setAgentMode = [](const std::optional<QString>& mode) { AgentStore::shared().setMode(mode); };
    a.openAgentChat = &MenusPending::openAgentChat;
    a.setExpanderEnabled = &MenusPending::setExpanderEnabled;
    a.askForShortcuts = [] {
        PermissionProbe::shared().requestAccessibility();
        MenusPending::setExpanderTrusted(PermissionProbe::shared().accessibility());
    };
    a.openLenses = &MenusPending::openLenses;
    a.setScreenshotKeysOn = &MenusPending::setScreenshotKeysOn;
    a.setAskAfterCapture = &MenusPending::setAskAfterCapture;
    a.setCaptureMode = &MenusPending::setCaptureMode;
    a.allowScreenshots = [] {
        Permissions::shared().fix();
        MenusPending::setCanCapture(PermissionProbe::shared().screenCapture());
    };
    a.resetPictureNumbering = [] {
        Defaults::shared().set(picturesAtKey, 0);
        Log::line(QStringLiteral("pictures: numbering starts over"));
    };
    a.allowAccessibility = [] { Permissions::shared().fix(Permissions::Which::accessibility); };
    a.openPermissions = &MenusPending::openWelcome;
    a.quit = [] { QCoreApplication::quit(); };
    return a;
}

}  // namespace MenuContent
