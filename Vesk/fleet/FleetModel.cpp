#include "fleet/FleetModel.h"

#include "agents/AgentStore.h"
#include "agents/ScheduleTime.h"
#include "agents/Schedules.h"
#include "agents/SourcesLabel.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "base/Files.h"
#include "base/Time.h"
#include "telegram/Telegram.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

constexpr int searchDays = 400;

bool hasDoneMarker(const Agent& agent)
{
    // Whatever the marker says, and even when it cannot be read.
    return !Files::contents(agent.dir + QStringLiteral("/done")).isMissing();
}


// `last` plus an interval, no earlier than `base`. Without a report run the
// interval counts from the distant past, which leaves `base`.
std::optional<QDateTime> afterInterval(const QDateTime& base, const std::optional<QDateTime>& last, qint64 count,
                                       qint64 unitSeconds)
{
    if (!last) return base;
    qint64 seconds = 0;
    if (__builtin_mul_overflow(count, unitSeconds, &seconds)) return std::nullopt;
    const auto then = ScheduleTime::instant(ScheduleTime::secondsOf(*last) + double(seconds));
    if (!then) return std::nullopt;
    return std::max(base, *then);
}

}  // namespace

std::optional<QDateTime> FleetModel::nextRun(const Agent& agent, const AgentStore& store)
{
    if (!agent.mission || !agent.mission->schedule) return std::nullopt;
    if (hasDoneMarker(agent)) return std::nullopt;
    const Mission::Schedule& s = *agent.mission->schedule;
    const QDateTime now = Time::now();

    const QList<Run> pulls = store.missionState().pulls(agent);
    // None when there is no report run or its id carries no date: the distant past.
    const std::optional<QDateTime> last = pulls.isEmpty() ? std::nullopt : pulls.first().date();

    // A one-time run looks at nothing else, and a past one is still answered.
    if (s.onceAt) return pulls.isEmpty() ? ScheduleTime::instant(*s.onceAt) : std::nullopt;

    QDateTime base = now;
    if (s.startAt)
        if (const auto start = ScheduleTime::instant(*s.startAt); start && *start > base) base = *start;

    std::optional<QDateTime> candidate;
    if (s.everyMinutes) candidate = afterInterval(base, last, *s.everyMinutes, 60);
    // The hour rule replaces the minute rule; the two are never combined.
    if (s.everyHours) candidate = afterInterval(base, last, *s.everyHours, 3600);

    if (s.dailyAt) {
        // A text that does not name two numbers gives no date at all; two numbers
        // that no clock holds ("25:00") give every day no slot.
        if (!Time::hourAndMinuteNumbers(*s.dailyAt)) return std::nullopt;
        const QDate first = base.toLocalTime().date();
        for (int n = 0; n < searchDays; ++n) {
            const std::optional<QDateTime> slot = Schedules::on(first.addDays(n), *s.dailyAt);
            if (!slot) continue;
            if (s.weekdays && !s.weekdays->contains(Time::storedWeekdayFromQt(slot->toLocalTime().date().dayOfWeek())))
                continue;
            if (s.everyDays && *s.everyDays > 1 && last) {
                QDateTime gate = last->toLocalTime().addDays(*s.everyDays);
                if (!gate.isValid()) gate = *last;
                // An hour's allowance: the previous run may have started a little after its slot.
                if (*slot < gate.addSecs(-3600)) continue;
            }
            if (*slot > Time::now()) {
                candidate = slot;
                break;
            }
            // Today's slot has passed with no report run since: due now. `startAt`
            // only bars this due-now slot; a future slot before it still counts.
            if (n == 0 && (!last || *last < *slot) && (!s.startAt || ScheduleTime::secondsOf(*slot) >= *s.startAt)) {
                candidate = slot;
                break;
            }
        }
    }

    if (s.endAt && candidate && ScheduleTime::secondsOf(*candidate) > *s.endAt) return std::nullopt;
    return candidate;
}

QString FleetModel::status(const std::optional<Run>& run, bool done)
{
    if (done) return QStringLiteral("complete");
    if (!run) return QStringLiteral("idle");
    if (run->status == QLatin1String("working")) return QStringLiteral("working");
    if (run->status == QLatin1String("error") || run->status == QLatin1String("died")) return QStringLiteral("error");
    if (run->status == QLatin1String("done") && !run->seen) return QStringLiteral("waiting");
    return QStringLiteral("done");
}

QList<FleetNode> FleetModel::nodes(const AgentStore& store)
{
    QList<FleetNode> nodes;
    for (const Agent& agent : store.missions()) {
        const QList<Run> pulls = store.missionState().pulls(agent);
        // The member that wrote each run; none for the lead's (no readable `satellite` file).
        QList<std::optional<QString>> authors;
        authors.reserve(pulls.size());
        for (const Run& run : pulls) authors << run.satellite();
        // The newest run of a member, or of the lead for no member.
        auto newestOf = [&](const QString* member) -> std::optional<Run> {
            for (qsizetype i = 0; i < pulls.size(); ++i) {
                const std::optional<QString>& author = authors.at(i);
                if (member ? author.has_value() && *author == *member : !author.has_value()) return pulls.at(i);
            }
            return std::nullopt;
        };

        const std::optional<Mission>& mission = agent.mission;
        FleetNode node;
        node.id = agent.name;
        node.agent = agent;
        node.title = agent.title();
        node.kind = mission ? mission->kindLabel() : QStringLiteral("Routine");
        if (mission && mission->satellites && !mission->satellites->isEmpty())
            node.sources = QStringLiteral("lead + ") + QString::number(mission->satellites->size()) + QStringLiteral(" agents");
        else
            node.sources = sourcesLabel(mission ? mission->sources : Mission::Sources{});
        node.schedule = mission && mission->schedule ? mission->schedule->label() : QStringLiteral("manual");
        if (!pulls.isEmpty()) node.last = pulls.first().date();
        node.next = nextRun(agent, store);
        const bool done = hasDoneMarker(agent);
        std::optional<Run> decides = newestOf(nullptr);
        if (!decides && !pulls.isEmpty()) decides = pulls.first();
        node.status = status(decides, done);

        if (mission && mission->satellites) {
            QList<FleetNode> children;
            for (const Mission::Satellite& member : *mission->satellites) {
                FleetNode child;
                child.id = agent.name + QLatin1Char('/') + member.name;
                child.agent = agent;
                child.satellite = member.name;
                child.title = member.name;
                child.kind = QStringLiteral("Agent");
                child.sources = sourcesLabel(member.sources);
                const std::optional<Run> newest = newestOf(&member.name);
                if (newest) child.last = newest->date();
                // The done marker is the mission's: a member is never "complete".
                child.status = status(newest, false);
                children << child;
            }
            node.children = children;
        }
        nodes << node;
    }
    return nodes;
}

QString FleetModel::sourcesLabel(const Mission::Sources& sources)
{
    return SourcesLabel::of(sources);
}

QString FleetModel::leadName(const std::optional<Mission>& mission)
{
    if (!mission) return QStringLiteral("agent");
    if (mission->role && !mission->role->isEmpty()) return *mission->role;
    if (mission->satellites && !mission->satellites->isEmpty()) return QStringLiteral("lead");
    const QString kind = mission->kind.value_or(QStringLiteral("orbit"));
    if (kind == QLatin1String("watch")) return QStringLiteral("watcher");
    if (kind == QLatin1String("heartbeat")) return QStringLiteral("heartbeat");
    return QStringLiteral("agent");
}

QString FleetModel::channels()
{
    QStringList list{QStringLiteral("Computer")};
    if (Telegram::enabled()) {
        QString telegram = QStringLiteral("Telegram");
        if (const auto bot = Telegram::botName()) telegram += QStringLiteral(" @") + *bot;
        list << telegram;
    }
    if (Features::on(Feature::phone)) list << QStringLiteral("Phone");
    return list.join(QStringLiteral(" · "));
}
