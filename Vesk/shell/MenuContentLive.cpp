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
#include "shell/Entries.h"
#include "teamchat/view/TeamChatWindow.h"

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
    s.talkKeysOn = Entries::talkKeysOn();
    s.overlayVisible = Entries::overlayVisible();
    for (const Agent& agent : AgentStore::shared().agents()) s.agents << AgentEntry{agent.name, agent.title()};
    s.agentMode = AgentStore::shared().mode();
    s.expanderTrusted = Entries::expanderTrusted();
    s.expanderEnabled = Entries::expanderEnabled();
    for (const Entries::Lens& lens : Entries::activeLenses()) s.lenses << Lens{lens.name, lens.summary};
    s.abbreviations = readAbbreviations();
    s.canCapture = Entries::canCapture();
    s.screenshotKeysOn = Entries::screenshotKeysOn();
    s.keysLabel = Entries::keysLabel();
    s.circleAsk = Defaults::shared().get(circleAskKey);
    s.askAfterCapture = Entries::askAfterCapture();
    s.captureMode = Entries::captureMode();
    s.numberPictures = Defaults::shared().get(numberPicturesKey);
    s.accessibility = Permissions::shared().accessibility();
    s.screen = Permissions::shared().screen();
    return s;
}

Actions live()
{
    Actions a;
    a.setTalkKeysOn = &Entries::setTalkKeysOn;
    a.startGuide = &Entries::startGuide;
    a.toggleCommands = &Entries::toggleCommands;
    a.toggleUsage = &Entries::toggleUsage;
    a.openSettings = &Entries::openSettings;
    a.composeFeedback = &Entries::composeFeedback;
    a.setOverlayVisible = &Entries::setOverlayVisible;
    a.setAgentMode = [](const std::optional<QString>& mode) { AgentStore::shared().setMode(mode); };
    a.openAgentChat = [](const QString& name) {
        if (const auto agent = AgentStore::shared().agentNamed(name)) TeamChat::open(*agent);
    };
    a.setExpanderEnabled = &Entries::setExpanderEnabled;
    a.askForShortcuts = [] {
        PermissionProbe::shared().requestAccessibility();
        Entries::setExpanderTrusted(PermissionProbe::shared().accessibility());
    };
    a.openLenses = &Entries::openLenses;
    a.setScreenshotKeysOn = &Entries::setScreenshotKeysOn;
    a.setAskAfterCapture = &Entries::setAskAfterCapture;
    a.setCaptureMode = &Entries::setCaptureMode;
    a.allowScreenshots = [] {
        Permissions::shared().fix();
        Entries::setCanCapture(PermissionProbe::shared().screenCapture());
    };
    a.resetPictureNumbering = [] {
        Defaults::shared().set(picturesAtKey, 0);
        Log::line(QStringLiteral("pictures: numbering starts over"));
    };
    a.allowAccessibility = [] { Permissions::shared().fix(Permissions::Which::accessibility); };
    a.openPermissions = &Entries::openWelcome;
    a.quit = [] { QCoreApplication::quit(); };
    return a;
}

}  // namespace MenuContent
