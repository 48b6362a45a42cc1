#include "shell/LaunchHooks.h"

#include "agents/AgentStore.h"
#include "agents/HandedFiles.h"
#include "agents/People.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "shell/ArchivedChats.h"
#include "shell/Entries.h"
#include "shell/MissionFlag.h"
#include "teamchat/view/TeamChatWindow.h"

LaunchHooks LaunchHooks::entries()
{
    LaunchHooks h;
    h.setupCheck = Entries::setupCheck;
    h.moveToApplicationsCheck = Entries::moveToApplicationsCheck;
    h.otherBuildCheck = Entries::otherBuildCheck;
    h.warnAboutTromble = Flavor::warnAboutTromble;
    h.startPermissions = [] { Permissions::shared(); };
    h.welcomeOffer = Entries::welcomeOffer;
    h.registerLinks = [] {};
    h.adoptPeople = [] { People::shared().adoptInSteps(); };
    h.endVacations = [] { AgentStore::shared().endVacations(); };
    h.removeLeftovers = HandedFiles::removeLeftoversSoon;
    h.migrateArchivedChats = [] { ArchivedChats::migrate(); };
    h.openTeamChat = [](std::optional<ChatID> chat) { TeamChat::open(chat); };
    h.startRelay = Entries::startRelay;
    h.startICloudPair = Entries::startICloudPair;
    h.toggleDock = Entries::toggleDock;
    h.openDock = Entries::openDock;
    h.toggleUsage = Entries::toggleUsage;
    h.openMirelSetup = Entries::openMirelSetup;
    h.toggleHistory = Entries::toggleHistory;
    h.openChecklist = Entries::openChecklist;
    h.openSettings = Entries::openSettings;
    h.openLenses = Entries::openLenses;
    h.showMission = MissionFlag::show;
    h.showFleet = Entries::showFleet;
    return h;
}
