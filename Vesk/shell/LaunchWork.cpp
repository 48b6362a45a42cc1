/*
 * Ties the start-up schedule's abstract steps to the program's own services. The overrides forward
 * to shared objects or static functions and keep no state here, so the order of the steps rests
 * with the schedule that calls them.
 */
#include "shell/LaunchWork.h"

#include "agents/AgentStore.h"
#include "agents/HandedFiles.h"
#include "agents/People.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "phone/Broker.h"
#include "phone/ICloudPair.h"
#include "platform/Instances.h"
#include "setup/MoveToApplications.h"
#include "setup/OtherBuild.h"
#include "setup/Setup.h"
#include "setup/view/Welcome.h"
#include "shell/ArchivedChats.h"
#include "shell/QuindleLink.h"

namespace {

class ProgramWork final : public LaunchWork {
public:
    void setupCheck(bool force) override { Setup::check(force); }
    void moveToApplicationsCheck() override { MoveToApplications::check(); }
    void otherBuildCheck() override { OtherBuild::check(); }
    void warnAboutTromble() override { Flavor::warnAboutTromble(); }
    // The returned object is dropped: reaching the shared one is the whole step.
    void startPermissions() override { Permissions::shared(); }
    void welcomeOffer() override { Welcome::offer(); }
    void registerLinks() override {}
    void adoptPeople() override { People::shared().adoptInSteps(); }
    void endVacations() override { AgentStore::shared().endVacations(); }
    // Alone only when no copy of this home runs, nor one of another home sharing the
    // temporary folder: a running copy's files are its own.
    void removeLeftovers() override
    {
        // One running copy of either kind makes the argument false. Both questions are asked when
        // the step runs, not when this object is made.
        HandedFiles::removeLeftoversSoon(!Instances::othersRunning() && !Instances::othersInTemp());
    }
    void migrateArchivedChats() override { ArchivedChats::migrate(); }
    void startRelay() override { Broker::shared().start(); }
    void startICloudPair() override { ICloudPair::shared().start(); }
    void openLink(const QString& link) override { QuindleLink::shared().handle(link); }
};

}  // namespace

std::unique_ptr<LaunchWork> LaunchWork::program()
{
    // The caller owns the result and must keep it longer than the schedule, whose `Callees` holds
    // a bare pointer.
    return std::make_unique<ProgramWork>();
}
