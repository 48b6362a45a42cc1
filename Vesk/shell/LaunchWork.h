#pragma once
#include <QString>
#include <memory>

// What the start-up schedule runs besides opening windows (those go through
// `Navigation`): the checks, the migrations, the services started late, and the
// links given. program() gives the program's own; a test records the calls.
class LaunchWork {
public:
    virtual ~LaunchWork() = default;

    virtual void setupCheck(bool force) = 0;
    virtual void moveToApplicationsCheck() = 0;
    virtual void otherBuildCheck() = 0;
    virtual void warnAboutTromble() = 0;
    virtual void startPermissions() = 0;
    virtual void welcomeOffer() = 0;
    // Before the application object registers the link handler itself.
    virtual void registerLinks() = 0;
    virtual void adoptPeople() = 0;
    virtual void endVacations() = 0;
    virtual void removeLeftovers() = 0;  // handed files of runs that ended
    virtual void migrateArchivedChats() = 0;
    virtual void startRelay() = 0;
    virtual void startICloudPair() = 0;
    virtual void openLink(const QString& link) = 0;

    static std::unique_ptr<LaunchWork> program();
};
