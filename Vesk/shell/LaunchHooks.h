#pragma once
#include "teamchat/ChatID.h"

#include <QString>
#include <functional>
#include <optional>

// What the start-up schedule and the window flags call, one member per callee.
// entries() gives the program's own; a test replaces them to record the calls.
struct LaunchHooks {
    std::function<void(bool force)> setupCheck;
    std::function<void()> moveToApplicationsCheck;
    std::function<void()> otherBuildCheck;
    std::function<void()> warnAboutTromble;
    std::function<void()> startPermissions;
    std::function<void()> welcomeOffer;
    std::function<void()> registerLinks;
    std::function<void()> adoptPeople;
    std::function<void()> endVacations;
    std::function<void()> removeLeftovers;  // handed files of runs that ended
    std::function<void()> migrateArchivedChats;
    std::function<void(std::optional<ChatID>)> openTeamChat;
    std::function<void()> startRelay;
    std::function<void()> startICloudPair;
    std::function<void()> toggleDock;  // a reopen outside edition ostrilla
    // links and window flags
    std::function<void(const QString& link)> openLink;
    std::function<void()> openDock;
    std::function<void()> toggleUsage;
    std::function<void()> openMirelSetup;
    std::function<void()> toggleHistory;
    std::function<void(const QString& repo)> openChecklist;
    std::function<void()> openSettings;
    std::function<void()> openLenses;
    std::function<void(const QString& name)> showMission;
    std::function<void()> showFleet;

    // The program's callees; `registerLinks` is left for the application object to set.
    static LaunchHooks entries();
};
