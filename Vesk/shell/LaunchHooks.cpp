/*
 * Binds each start-up and window hook to the function that does the work in this program. Callees
 * that fit a hook's signature are assigned directly, and the rest are wrapped in a small lambda.
 */
#include "shell/LaunchHooks.h"

#include "agents/AgentStore.h"
#include "agents/HandedFiles.h"
#include "agents/People.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "claudeapp/view/DockEntry.h"
#include "shell/ArchivedChats.h"
#include "phone/ICloudPair.h"
#include "hub/view/AgentWindows.h"
#include "phone/Broker.h"
#include "board/view/ChecklistWindow.h"
#include "history/view/HistoryWindow.h"
#include "prompts/view/LensWindow.h"
#include "usage/UsageOnUse.h"
#include "settings/view/SettingsWindow.h"
#include "setup/MoveToApplications.h"
#include "setup/OtherBuild.h"
#include "setup/Setup.h"
#include "setup/view/MirelSetup.h"
#include "setup/view/Welcome.h"
#include "shell/MissionFlag.h"
#include "shell/QuindleLink.h"
#include "teamchat/view/TeamChatWindow.h"

LaunchHooks LaunchHooks::entries()
{
    // Hooks are filled in by name, so a member added to the struct needs its line here: calling an
    // empty std::function throws std::bad_function_call.
    LaunchHooks h;
    h.setupCheck = Setup::check;
    h.moveToApplicationsCheck = MoveToApplications::check;
    h.otherBuildCheck = OtherBuild::check;
    h.warnAboutTromble = Flavor::warnAboutTromble;
    // The lambdas fetch their shared object when the hook is called, so building this table does
    // not touch any of them. Here the fetch is the whole job and its result is dropped.
    h.startPermissions = [] { Permissions::shared(); };
    h.welcomeOffer = Welcome::offer;
    // Does nothing, yet can be called until the application object puts its own in place.
    h.registerLinks = [] {};
    h.adoptPeople = [] { People::shared().adoptInSteps(); };
    h.endVacations = [] { AgentStore::shared().endVacations(); };
    h.removeLeftovers = HandedFiles::removeLeftoversSoon;
    h.migrateArchivedChats = [] { ArchivedChats::migrate(); };
    h.openTeamChat = [](std::optional<ChatID> chat) { TeamChat::open(chat); };
    h.startRelay = [] { Broker::shared().start(); };
    h.startICloudPair = [] { ICloudPair::shared().start(); };
    h.toggleDock = DockEntry::toggle;
    h.openLink = [](const QString& link) { QuindleLink::shared().handle(link); };
    h.openDock = DockEntry::open;
    h.toggleUsage = UsageOnUse::toggle;
    h.openMirelSetup = [] { MirelSetup::show(); };
    h.toggleHistory = HistoryWindow::toggle;
    h.openChecklist = ChecklistWindow::openRepo;
    h.openSettings = SettingsWindow::open;
    // The store is located anew at each opening.
    h.openLenses = [] { LensWindow::open(LensStore::locate()); };
    h.showMission = MissionFlag::show;
    h.showFleet = AgentWindows::showFleet;
    return h;
}
