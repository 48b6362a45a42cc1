/*
 * Turns the command line into jobs on a StartupSchedule. schedule() queues the fixed start-up work
 * with its delays and ends with windowFlags(), which queues an opening for each window flag and
 * one job for the links. The jobs reach the program through callees.work or the shared Navigation,
 * and those that show agents wait for afterAgents first. The argument readers agree on one form: a
 * flag's value is the word right after it.
 */
#include "shell/LaunchSteps.h"

#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Navigation.h"
#include "app/SettingsNav.h"
#include "base/Log.h"
#include "platform/Defaults.h"
#include "fleet/FleetLayout.h"
#include "shell/StartupSchedule.h"


namespace LaunchSteps {

bool has(const QStringList& arguments, const QString& flag)
{
    return arguments.contains(flag);
}

// The first occurrence counts: "--settings a --settings b" gives a. A flag in last place has no
// value, which is how a bare "--fleet" differs from "--fleet board".
std::optional<QString> valueAfter(const QStringList& arguments, const QString& flag)
{
    const qsizetype at = arguments.indexOf(flag);
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return arguments.at(at + 1);
}

void schedule(StartupSchedule& s, const QStringList& arguments, const Callees& callees)
{
    // Each job copies this bare pointer, so the work object must outlive the schedule.
    LaunchWork* h = callees.work;
    s.after(1500, QStringLiteral("setup check"), [h] { h->setupCheck(false); });
    // One job with four steps, which run in the order written.
    s.after(1000, QStringLiteral("checks and permissions"), [h] {
        h->moveToApplicationsCheck();
        h->otherBuildCheck();
        h->warnAboutTromble();
        h->startPermissions();
    });
    s.after(1500, QStringLiteral("welcome"), [h] { h->welcomeOffer(); });
    // The handler is copied into the job because callees is only a reference and may be gone when
    // the job fires. Links are registered before it runs.
    s.after(500, QStringLiteral("link handler"), [h, own = callees.linkHandler] {
        h->registerLinks();
        own();
    });
    s.after(2500, QStringLiteral("adoption"), [h] { h->adoptPeople(); });
    // The one job here that is queued with every() and so comes round again.
    s.every(vacationsMs, QStringLiteral("vacations"), [h] { h->endVacations(); });
    s.after(2000, QStringLiteral("archived chats"), [h] { h->migrateArchivedChats(); });
    // Only this edition brings up team chat by itself, and a launch with --render leaves it out.
    if (Flavor::current() == Flavor::ostrilla && !has(arguments, QStringLiteral("--render")))
        s.after(1000, QStringLiteral("team chat"), [asked = callees.asked, afterAgents = callees.afterAgents] {
            // asked is copied once more into the inner function, which may run after the outer one
            // has returned, when the agents have been read.
            afterAgents([asked] { asked([] { Navigation::shared().openTeamChat(); }); });
        });
    s.after(2000, QStringLiteral("relay"), [h] { h->startRelay(); });
    s.after(4000, QStringLiteral("icloud pairing"), [h] { h->startICloudPair(); });
    s.after(5000, QStringLiteral("leftovers"), [h] { h->removeLeftovers(); });
    windowFlags(s, arguments, callees);
}

// Collects the words that are neither flags nor the value of a flag. "--mission Ann x" gives x
// alone, while "--usage x" also gives x, since --usage takes no value. The program's name must not
// be among the arguments, or it would count as a link.
QStringList links(const QStringList& arguments)
{
    // These are the flags windowFlags() reads with value(). A new flag with a value must be added
    // here too, or its value would also be opened as a link.
    static const QStringList valued{QStringLiteral("--checklist"), QStringLiteral("--mission"), QStringLiteral("--settings"),
                                    QStringLiteral("--fleet")};
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1Char('-'))) continue;
        if (i > 0 && valued.contains(arguments.at(i - 1))) continue;
        out << argument;
    }
    return out;
}

void windowFlags(StartupSchedule& s, const QStringList& arguments, const Callees& callees)
{
    LaunchWork* h = callees.work;
    const auto flag = [&](const char* name) { return has(arguments, QString::fromLatin1(name)); };
    const auto value = [&](const char* name) { return valueAfter(arguments, QString::fromLatin1(name)); };
    // What a window shows is ready once the scenes are built, before the event loop
    // turns: each opens at its first turn, in this order, at start as on a hand-over,
    // through the navigation installed by then.
    const auto soon = [&s, asked = callees.asked](const QString& name, StartupSchedule::Fire run) {
        s.after(0, name, [asked, run = std::move(run)] { asked(run); });
    };
    // The same for a window that shows the agents: once a start has read them.
    const auto soonWithAgents = [&s, asked = callees.asked, afterAgents = callees.afterAgents](const QString& name,
                                                                                              StartupSchedule::Fire run) {
        // asked() is called inside afterAgents(), so the window is asked for only when the agents
        // are there.
        s.after(0, name, [asked, afterAgents, run = std::move(run)] { afterAgents([asked, run] { asked(run); }); });
    };

    // All links share one job and are opened in the order given.
    if (const QStringList given = links(arguments); !given.isEmpty())
        soonWithAgents(QStringLiteral("links"), [h, given] {
            for (const QString& link : given) h->openLink(link);
        });
    if (flag("--dock-open")) soon(QStringLiteral("--dock-open"), [] { Navigation::shared().openDock(); });
    if (flag("--usage")) soon(QStringLiteral("--usage"), [] { Navigation::shared().toggleUsage(); });
    if (flag("--mirel")) soon(QStringLiteral("--mirel"), [] { Navigation::shared().openMirelSetup(); });
    if (flag("--history")) soon(QStringLiteral("--history"), [] { Navigation::shared().toggleHistory(); });
    // Needs both a value and the board feature; otherwise the flag is passed over without a log
    // line.
    if (const auto repo = value("--checklist"); repo && Features::on(Feature::board))
        soon(QStringLiteral("--checklist"), [repo = *repo] { Navigation::shared().openChecklist(repo); });
    // At once, so the settings window finds its pane when it is made; and again
    // when it opens, for a navigator made before (a first-run window, or the
    // running copy this launch hands the flag to). A name the sidebar does not
    // list (unknown, or a pane this edition or setting hides) gives General.
    const auto named = value("--settings");
    // Three cases follow: no name given, a name that is listed, and a name that is not, where
    // named is set but pane is empty.
    const std::optional<SettingsPane> pane = named ? listedPane(*named) : std::nullopt;
    // Written only when a name was given, so a bare --settings leaves the earlier choice alone.
    if (named) SettingsNav::first() = pane;
    if (named && !pane) Log::line(QStringLiteral("flags: no settings pane named ") + *named + QStringLiteral("; General instead"));
    if (flag("--settings"))
        soon(QStringLiteral("--settings"), [named = named.has_value(), pane] {
            // Only the fact that a name was given is captured. With one, the pane is set before
            // the window opens, to General if the name was not listed; without one, the navigator
            // stays where it is.
            if (named) SettingsNav::shared().setPane(pane.value_or(SettingsPane(SettingsPane::general)));
            Navigation::shared().openSettings();
        });
    if (flag("--lenses")) soon(QStringLiteral("--lenses"), [] { Navigation::shared().openLenses(); });
    if (const auto name = value("--mission"))
        soonWithAgents(QStringLiteral("--mission"), [name = *name] { Navigation::shared().showMission(name); });
    if (flag("--team-chat")) soonWithAgents(QStringLiteral("--team-chat"), [] { Navigation::shared().openTeamChat(); });
    if (flag("--fleet")) {
        soonWithAgents(QStringLiteral("--fleet"), [layout = value("--fleet")] {
            // The layout is stored when the job fires, just before the chart is shown, so the
            // chart comes up in it. A bare --fleet keeps the layout already stored.
            if (layout) Defaults::shared().set(FleetLayout::key, *layout);
            Navigation::shared().showFleet();
        });
    }
}

std::optional<SettingsPane> listedPane(const QString& name)
{
    const std::optional<SettingsPane> pane = SettingsPane::fromRawValue(name);
    // The empty case is tested first because the second test dereferences pane. A hidden pane and
    // an unknown name both come back as nothing, so the caller treats them alike.
    if (!pane || !SettingsPane::visible().contains(*pane)) return std::nullopt;
    return pane;
}

}  // namespace LaunchSteps
