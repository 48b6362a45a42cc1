/*
 * Works out what an inspector says about one seat of a mission: no member means the lead, a name
 * means that member of its team. The texts are derived on each call from the agent, its runs or
 * its agent.json. Unsaved model and effort choices sit in a ModelPick, which shownModel and
 * shownEffort prefer over the saved settings until commit hands them to the store.
 */
#include "fleet/InspectorFacts.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "app/AppName.h"
#include "app/Fuel.h"
#include "app/RelativeDate.h"
#include "base/Files.h"
#include "base/Json.h"
#include "fleet/FleetModel.h"
#include "fleet/ModelPick.h"

#include <QJsonArray>

namespace InspectorFacts {

namespace {

// A missing mission and a missing list both read as an empty team, so callers need only one test.
QList<Mission::Satellite> satellitesOf(const Agent& agent)
{
    if (!agent.mission) return {};
    return agent.mission->satellites.value_or(QList<Mission::Satellite>());
}

// None for the lead, and also for a name the mission does not list; sources then answers as it
// does for the lead.
std::optional<Mission::Satellite> seat(const Agent& agent, const std::optional<QString>& member)
{
    if (!member) return std::nullopt;
    for (const Mission::Satellite& s : satellitesOf(agent))
        if (s.name == *member) return s;
    return std::nullopt;
}

// Anything but an array gives an empty list, and entries that are not strings are dropped: ["a",
// 3, "b"] gives a and b.
QStringList texts(const QJsonValue& value)
{
    QStringList out;
    if (!value.isArray()) return out;
    for (const QJsonValue& v : value.toArray())
        if (v.isString()) out << v.toString();
    return out;
}

}  // namespace

QList<Run> runs(const QList<Run>& pulls, const std::optional<QString>& member)
{
    QList<Run> out;
    for (const Run& run : pulls) {
        const std::optional<QString> by = run.satellite();
        // A run without an author belongs to the lead and equals no member's name. The order of
        // pulls is kept, which history relies on.
        if (member ? by == *member : !by) out << run;
    }
    return out;
}

QString title(const Agent& agent, const std::optional<QString>& member)
{
    if (member) return *member;
    return FleetModel::leadName(agent.mission);
}

QString subtitle(const Agent& agent) { return QStringLiteral("in ") + agent.title(); }

QString symbol(const Agent& agent, const std::optional<QString>& member)
{
    if (!member && !satellitesOf(agent).isEmpty()) return QStringLiteral("person.2.fill");
    return QStringLiteral("person.fill");
}

QColor color(const Agent& agent, const std::optional<QString>& member, Palette::Tone tone)
{
    QStringList names;
    for (const Mission::Satellite& s : satellitesOf(agent)) names << s.name;
    // A member's colour is asked for with the whole team's names, not just its own.
    if (member) return Palette::colorOfAgent(*member, names, tone);
    if (!names.isEmpty()) return Palette::lead(tone);
    return Palette::colorOfKind(agent.mission ? agent.mission->kind : std::nullopt, tone);
}

QString role(const Agent& agent, const std::optional<QString>& member)
{
    if (member) return QStringLiteral("Team agent · pulls its own sources; the lead writes the report");
    if (!agent.mission) return QStringLiteral("Agent · pulls and reports");
    const Mission& m = *agent.mission;
    // The order of these tests decides: a role wins over having a team, so a lead with members and
    // the role "Editor" reads "Officer · Editor, reports to you". A missing kind counts as "orbit"
    // and ends at the plain agent text.
    if (m.role && !m.role->isEmpty()) return QStringLiteral("Officer · ") + *m.role + QStringLiteral(", reports to you");
    if (!satellitesOf(agent).isEmpty()) return QStringLiteral("Lead · writes one report from the team's pulls");
    const QString kind = m.kind.value_or(QStringLiteral("orbit"));
    if (kind == QLatin1String("heartbeat")) return QStringLiteral("Heartbeat · one tiny ping to check Claude answers");
    if (kind == QLatin1String("watch")) return QStringLiteral("Watcher · checks until the condition is met");
    return QStringLiteral("Agent · pulls and reports");
}

QString sources(const Agent& agent, const std::optional<QString>& member)
{
    if (const std::optional<Mission::Satellite> s = seat(agent, member)) return FleetModel::sourcesLabel(s->sources);
    const QList<Mission::Satellite> team = satellitesOf(agent);
    if (!team.isEmpty()) {
        QStringList names;
        for (const Mission::Satellite& s : team) names << s.name;
        return names.join(QStringLiteral(", ")) + QStringLiteral(" (its team)");
    }
    return FleetModel::sourcesLabel(agent.mission ? agent.mission->sources : Mission::Sources());
}

QString tools(const Agent& agent)
{
    QJsonObject object;
    // Read from disk on each call. If the file gives no contents or no JSON object, the object
    // stays empty and so does the result.
    if (const auto bytes = Files::contents(agent.dir + QStringLiteral("/agent.json")))
        object = Json::parseObject(*bytes).value_or(QJsonObject());
    QStringList out = texts(object.value(QLatin1String("tools")));
    const QString app = AppName::shown();
    for (const QString& server : texts(object.value(QLatin1String("mcp"))))
        out << server + QStringLiteral(" (") + app + QLatin1Char(')');
    return out.join(QStringLiteral(", "));
}

QString history(const QList<Run>& runs, const QDateTime& now)
{
    QString last = QStringLiteral("never");
    // Expects the newest run first. If that run has no date, the text stays "never" even when
    // there are runs to count.
    if (!runs.isEmpty())
        if (const std::optional<QDateTime> date = runs.first().date()) last = RelativeDate::text(*date, now);
    double cost = 0;
    qint64 tokens = 0;
    for (const Run& run : runs) {
        // A run without a figure adds zero but still counts as a run: costs of 0.10, none and 0.25
        // give "3 runs" and "$0.35".
        cost += run.cost().value_or(0);
        tokens += run.tokens().value_or(0);
    }
    const QString fuel = Fuel::inTokens() ? Fuel::count(tokens) + QStringLiteral(" tokens")
                                          : QString::asprintf("$%.2f at API prices", cost);
    return QString::number(runs.size()) + QStringLiteral(" runs · last ") + last + QStringLiteral(" · fuel ") + fuel;
}

QString shownModel(const Agent& agent, const std::optional<QString>& member, const ModelPick& pick)
{
    // Presence is what counts, so a choice that is set but empty still hides the saved model.
    if (pick.model()) return *pick.model();
    return RoleSettings::model(agent, member).value_or(QString());
}

QString shownEffort(const Agent& agent, const std::optional<QString>& member, const ModelPick& pick)
{
    if (pick.effort()) return *pick.effort();
    return RoleSettings::effort(agent, member).value_or(QString());
}

bool commit(AgentStore& store, const Agent& agent, const std::optional<QString>& member, ModelPick& pick)
{
    const std::optional<QString> model = pick.model();
    const std::optional<QString> effort = pick.effort();
    // Cleared first: whatever happens next, a choice is saved at most once.
    pick.setModel(std::nullopt);
    pick.setEffort(std::nullopt);
    // False when there was nothing to save, otherwise the store's own answer. The pick is already
    // empty by now, so calling again after a failure saves nothing unless a choice is set anew.
    if (!model && !effort) return false;
    return store.operations().setChoices(agent, member, model, effort);
}

}  // namespace InspectorFacts
