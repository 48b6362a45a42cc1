/*
 * Works out what a mission's page shows from the agent, its runs in the store and the hub's set of
 * toggled reports. shown() gathers the head of the page: status, worth, spending and brief.
 * entries() makes the list below it, one entry per run for a single agent and one per batch for a
 * team, with teamGroups() sorting the runs into batches first. isTeam() decides between the two
 * forms and guards the access to the satellites. Both rely on runs coming newest first.
 */
#include "hub/MissionPage.h"

#include "agents/AgentStore.h"
#include "app/Clock.h"
#include "app/Palette.h"
#include "base/Files.h"
#include "base/Text.h"
#include "hub/HubState.h"
#include "teamchat/chats/Contacts.h"

#include <QHash>
#include <QLocale>

namespace {
const QString dot = QStringLiteral(" · ");
}  // namespace

MissionPage::MissionPage(Agent agent, const AgentStore& store) : m_agent(std::move(agent)), m_store(store) {}

QList<Run> MissionPage::pulls() const { return m_store.missionState().pulls(m_agent); }

bool MissionPage::working() const
{
    for (const Run& run : pulls())
        if (run.status == QLatin1String("working")) return true;
    return false;
}

bool MissionPage::isWatch(const Agent& agent)
{
    // A missing kind counts as "orbit", and an agent without a mission is not a watch.
    return agent.mission && agent.mission->kind.value_or(QStringLiteral("orbit")) == QLatin1String("watch");
}

bool MissionPage::isTeam() const
{
    // True only when the mission and a filled satellites list both exist; team() and ccSources()
    // dereference them on the strength of this check.
    return m_agent.mission && m_agent.mission->satellites && !m_agent.mission->satellites->isEmpty();
}

QStringList MissionPage::team() const
{
    QStringList names;
    if (isTeam())
        for (const Mission::Satellite& s : *m_agent.mission->satellites) names << s.name;
    return names;
}

QString MissionPage::statusLine(const Markers& markers, const std::optional<QDateTime>& next, const QDateTime& now) const
{
    const std::optional<Mission::Schedule> schedule = m_agent.mission ? m_agent.mission->schedule : std::nullopt;
    // Checked before working(), so a done mission shows its pause reason even while a run is still
    // going.
    if (markers.done) {
        QString line = m_store.missionState().pausedReason(m_agent);
        if (schedule) line += dot + schedule->label();
        return line;
    }
    const bool watch = isWatch(m_agent);
    if (working()) return watch ? QStringLiteral("Checking now…") : QStringLiteral("Running now…");
    QStringList parts{QStringLiteral("Active"),
                      schedule ? schedule->label() : QStringLiteral("Runs when you press ▶")};
    if (next) {
        const QDateTime local = next->toLocalTime();
        // Both dates are compared in local time, since the day may differ from the stored one:
        // 23:30 UTC is already 01:30 the next day at UTC+2. A run on today's date shows the time
        // alone.
        const QString when = local.date() == now.toLocalTime().date() ? Clock::time(local) : Clock::dayTime(local);
        parts << (watch ? QStringLiteral("next check ") : QStringLiteral("next run ")) + when;
    }
    return parts.join(dot);
}

QString MissionPage::fuelText(double cost, qint64 tokens, bool inTokens)
{
    if (inTokens) return Fuel::count(tokens) + QStringLiteral(" tokens");
    return QString::asprintf("$%.2f at API prices", cost);
}

QString MissionPage::perReport(const MissionState::Worth& w, bool inTokens)
{
    // Also keeps the divisions below from dividing by zero.
    if (w.useful < 1) return QStringLiteral("no useful report yet");
    // A cost of 3.00 over 4 useful reports gives $0.75 each; tokens reach fuelText() as a whole
    // number, so 1000 over 3 gives 333.
    return fuelText(w.cost / double(w.useful), w.tokens / w.useful, inTokens) + QStringLiteral(" per useful report");
}

QString MissionPage::worthLine(const MissionState::Worth& w, bool inTokens)
{
    return Text::counted(w.reports, QStringLiteral("report"), QStringLiteral("reports")) + QStringLiteral(" · ") + QString::number(w.read) +
           QStringLiteral(" read · ") + QString::number(w.useful) + QStringLiteral(" useful, ") +
           QString::number(w.notUseful) + QStringLiteral(" not · fuel ") + fuelText(w.cost, w.tokens, inTokens) + dot +
           perReport(w, inTokens);
}

QString MissionPage::worthHelp()
{
    return Fuel::help() + QStringLiteral(
        " Fuel per useful report is the yardstick for whether a mission earns its keep. Rate reports with 👍 / 👎 "
        "here or on the phone.");
}

QColor MissionPage::memberColor(const QString& name) const { return Palette::colorOfAgent(name, team()); }

QList<MissionPage::SpendPart> MissionPage::fuelParts() const
{
    if (!isTeam()) return {};
    // The lead takes index 0 and the members follow in team order, so a member's part sits one
    // past its index in names. The loop below depends on this layout.
    QList<SpendPart> parts{{QStringLiteral("lead"), {}, Palette::lead()}};
    const QStringList names = team();
    for (const QString& name : names) parts << SpendPart{name, {}, memberColor(name)};
    for (const Run& run : pulls()) {
        const std::optional<QString> member = run.satellite();
        qsizetype at = 0;  // the lead's
        if (member) {
            // With members A and B, a run by B is found at 1 and lands in part 2; a run without a
            // satellite stays at 0.
            at = names.indexOf(*member);
            if (at < 0) continue;  // a member no longer on the team counts nowhere
            ++at;
        }
        // A run that has no cost or token figure yet adds zero.
        parts[at].fuel.cost += run.cost().value_or(0);
        parts[at].fuel.tokens += run.tokens().value_or(0);
    }
    return parts;
}

QList<MissionPage::TeamGroup> MissionPage::teamGroups() const
{
    QStringList keys;
    QHash<QString, TeamGroup> groups;
    for (const Run& run : pulls()) {
        // Runs that share a `batch` word form one group; a run without one is keyed by its own id
        // and so stands alone.
        const QString key = RunFiles::word(run.file(QStringLiteral("batch"))).value_or(run.id);
        if (!groups.contains(key)) {
            // QHash keeps no order, so keys remembers the batches as first met, which puts the
            // batch with the newest run first.
            keys << key;
            groups.insert(key, TeamGroup{key, std::nullopt, {}});
        }
        TeamGroup& group = groups[key];
        if (run.satellite())
            group.pulls << run;
        else
            group.report = run;  // runs come newest first: of two lead runs the older stays the report
    }
    QList<TeamGroup> out;
    for (const QString& key : keys) out << groups.value(key);
    return out;
}

QString MissionPage::sources(const Mission::Sources& s)
{
    QStringList pieces;
    for (const QString& r : s.reddit) pieces << QStringLiteral("r/") + r;
    if (s.hn) pieces << QStringLiteral("HN “") + *s.hn + QStringLiteral("”");
    // An entry starting with "http" is shown as it is; anything else is put in quotes as a web
    // search.
    for (const QString& w : s.web)
        pieces << (w.startsWith(QLatin1String("http")) ? w : QStringLiteral("web “") + w + QStringLiteral("”"));
    if (s.track)
        for (const QString& t : *s.track) pieces << QStringLiteral("USPS ") + t;
    if (s.mine.value_or(false)) pieces << QStringLiteral("your calendar and inbox");
    // Sources "cpp" on reddit and "qt" on hn give r/cpp · HN “qt”; with nothing set the text is
    // "the web".
    return pieces.isEmpty() ? QStringLiteral("the web") : pieces.join(dot);
}

QMap<QString, QString> MissionPage::ccSources() const
{
    QMap<QString, QString> out;
    if (!isTeam()) return out;
    // When two satellites share a name, the first one's sources are kept.
    for (const Mission::Satellite& s : *m_agent.mission->satellites)
        if (!out.contains(s.name)) out.insert(s.name, sources(s.sources));
    return out;
}

QList<MissionPage::Entry> MissionPage::entries(const HubState& state) const
{
    QList<Entry> out;
    if (isTeam()) {
        for (const TeamGroup& group : teamGroups()) {
            Entry e;
            // Taken before the entry is appended, so it equals the entry's index and 0 is the
            // newest.
            e.position = int(out.size());
            // Any lead run that is no longer working makes a report entry, a failed one included.
            // A batch with no lead run, or one still working, is in flight.
            if (group.report && group.report->status != QLatin1String("working")) {
                e.id = group.report->id;
                e.run = *group.report;
                // In-flight entries take a position too: with one at the top, the latest finished
                // report is at 1 and starts closed.
                e.open = isOpen(state, e.run.id, e.position == 0);
                e.members = group.pulls;
                e.author = author(e.run);
                e.teamColors = true;
                for (const Run& pull : group.pulls)
                    if (const std::optional<QString> member = pull.satellite()) e.cc << qMakePair(*member, memberColor(*member));
            } else {
                e.kind = Entry::Kind::inFlight;
                // The id here is the batch key, and it becomes the report's run id once the lead
                // has finished, so the entry's id changes at that point.
                e.id = group.id;
                e.group = group;
            }
            out << e;
        }
        return out;
    }
    // A single agent's runs are not grouped or marked in flight; one still working becomes an
    // ordinary entry.
    for (const Run& run : pulls()) {
        Entry e;
        e.position = int(out.size());
        e.id = run.id;
        e.run = run;
        e.open = isOpen(state, run.id, e.position == 0);
        e.author = author(run);
        out << e;
    }
    return out;
}

QString MissionPage::emptyText() const
{
    return isWatch(m_agent) ? QStringLiteral("No checks yet. Press Check now, or set a schedule.")
                            : QStringLiteral("No pulls yet. Press Pull now, or set a schedule.");
}

QString MissionPage::author(const Run& run) const
{
    // A run with a satellite is signed by that member, and any other by the seat name for the
    // mission.
    if (const std::optional<QString> member = run.satellite()) return *member;
    return Contacts::seatName(m_agent.mission);
}

bool MissionPage::isOpen(const HubState& state, const QString& runId, bool newest)
{
    // The newest starts open and the rest closed, and toggled() holds the exceptions, not the open
    // ones: the newest is closed when listed, an older one is open when listed.
    return newest != state.toggled().contains(runId);
}

void MissionPage::flipOpen(HubState& state, const QString& runId)
{
    QSet<QString> toggled = state.toggled();
    // remove() returns false when the id wasn't in the set, so one call both tests and clears it.
    // The work is on a copy, and setToggled() hands the result back.
    if (!toggled.remove(runId)) toggled.insert(runId);
    state.setToggled(toggled);
}

MissionPage::Shown MissionPage::shown(const std::optional<QDateTime>& next, const QDateTime& now, bool inTokens) const
{
    Shown s;
    s.title = m_agent.title();
    // Read once and passed on to statusLine(), so the markers and the status text in one result
    // agree.
    s.markers = markers(m_agent);
    s.working = working();
    s.watch = isWatch(m_agent);
    s.status = statusLine(s.markers, next, now);
    s.worth = worthLine(m_store.missionState().worth(m_agent), inTokens);
    s.parts = fuelParts();
    if (m_agent.mission) {
        s.brief = m_agent.mission->brief;
        // Only a watch shows its end condition; another kind leaves `until` unset even if the
        // mission has a watch block.
        if (s.watch && m_agent.mission->watch && !m_agent.mission->watch->until.isEmpty())
            s.until = QStringLiteral("Until: ") + m_agent.mission->watch->until;
    }
    return s;
}
