#include "shell/LaunchSteps.h"

#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/SettingsNav.h"
#include "platform/Defaults.h"
#include "fleet/FleetLayout.h"
#include "shell/StartupSchedule.h"

#include <memory>

namespace LaunchSteps {

bool has(const QStringList& arguments, const QString& flag)
{
    return arguments.contains(flag);
}

std::optional<QString> valueAfter(const QStringList& arguments, const QString& flag)
{
    const qsizetype at = arguments.indexOf(flag);
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return arguments.at(at + 1);
}

void schedule(StartupSchedule& s, const QStringList& arguments, const LaunchHooks& hooks)
{
    const auto h = std::make_shared<const LaunchHooks>(hooks);
    s.after(1500, QStringLiteral("setup check"), [h] { h->setupCheck(false); });
    s.after(1000, QStringLiteral("checks and permissions"), [h] {
        h->moveToApplicationsCheck();
        h->otherBuildCheck();
        h->warnAboutTromble();
        h->startPermissions();
    });
    s.after(1500, QStringLiteral("welcome"), [h] { h->welcomeOffer(); });
    s.after(500, QStringLiteral("link handler"), [h] { h->registerLinks(); });
    s.after(2500, QStringLiteral("adoption"), [h] { h->adoptPeople(); });
    s.every(vacationsMs, QStringLiteral("vacations"), [h] { h->endVacations(); });
    s.after(2000, QStringLiteral("archived chats"), [h] { h->migrateArchivedChats(); });
    if (Flavor::current() == Flavor::ostrilla && !has(arguments, QStringLiteral("--render")))
        s.after(1000, QStringLiteral("team chat"), [h] { h->openTeamChat(std::nullopt); });
    s.after(2000, QStringLiteral("relay"), [h] { h->startRelay(); });
    s.after(4000, QStringLiteral("icloud pairing"), [h] { h->startICloudPair(); });
    s.after(5000, QStringLiteral("leftovers"), [h] { h->removeLeftovers(); });
    windowFlags(s, arguments, hooks);
}

void windowFlags(StartupSchedule& s, const QStringList& arguments, const LaunchHooks& hooks)
{
    const auto h = std::make_shared<const LaunchHooks>(hooks);
    const auto flag = [&](const char* name) { return has(arguments, QString::fromLatin1(name)); };
    const auto value = [&](const char* name) { return valueAfter(arguments, QString::fromLatin1(name)); };

    if (flag("--dock-open")) s.after(2000, QStringLiteral("--dock-open"), [h] { h->openDock(); });
    if (flag("--usage")) s.after(1000, QStringLiteral("--usage"), [h] { h->toggleUsage(); });
    if (flag("--mirel")) s.after(0, QStringLiteral("--mirel"), [h] { h->openMirelSetup(); });
    if (flag("--history")) s.after(1000, QStringLiteral("--history"), [h] { h->toggleHistory(); });
    if (const auto repo = value("--checklist"); repo && Features::on(Feature::board))
        s.after(1000, QStringLiteral("--checklist"), [h, repo = *repo] { h->openChecklist(repo); });
    // At once, so the settings window finds its pane when it is made; and again
    // when it opens, for a navigator made before (a first-run window, or the
    // running copy this launch hands the flag to). An unknown name gives General.
    const auto named = value("--settings");
    const std::optional<SettingsPane> pane = named ? SettingsPane::fromRawValue(*named) : std::nullopt;
    if (named) SettingsNav::first() = pane;
    if (flag("--settings"))
        s.after(1500, QStringLiteral("--settings"), [h, named = named.has_value(), pane] {
            if (named) SettingsNav::shared().setPane(pane.value_or(SettingsPane(SettingsPane::general)));
            h->openSettings();
        });
    if (flag("--lenses")) s.after(1000, QStringLiteral("--lenses"), [h] { h->openLenses(); });
    if (const auto name = value("--mission"))
        s.after(1500, QStringLiteral("--mission"), [h, name = *name] { h->showMission(name); });
    if (flag("--team-chat")) s.after(1000, QStringLiteral("--team-chat"), [h] { h->openTeamChat(std::nullopt); });
    if (flag("--fleet")) {
        s.after(1000, QStringLiteral("--fleet"), [h, layout = value("--fleet")] {
            if (layout) Defaults::shared().set(FleetLayout::key, *layout);
            h->showFleet();
        });
    }
}

}  // namespace LaunchSteps
