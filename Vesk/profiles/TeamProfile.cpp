/*
 * Works out the fact rows and the tab names of a chat's profile from the agent and conversation
 * found for it. infoRows() puts the agent's facts first and the conversation's after them; a chat
 * can have both, one or neither, and facts that are not known are mostly left out rather than
 * shown blank. The agent's rows draw on the store, the shared role settings and the file system at
 * the moment of the call, so they are a snapshot.
 */
#include "profiles/TeamProfile.h"

#include "app/Dates.h"
#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/ModelChoices.h"
#include "app/Fuel.h"
#include "app/RelativeDate.h"
#include "base/Time.h"
#include "fleet/FleetModel.h"
#include "profiles/AgentMemory.h"

#include <QDir>
#include <QFileInfo>

namespace TeamProfile {
namespace {

void agentRows(QList<InfoRow>& rows, const Agent& agent, const AgentStore& store)
{
    const std::optional<Mission>& mission = agent.mission;
    // The mission's brief comes first, and the agent's summary stands in when there is no mission
    // or the brief is empty. If both are empty there is no row.
    const QString about = mission && !mission->brief.isEmpty() ? mission->brief : agent.summary;
    if (!about.isEmpty()) rows.append({about, QStringLiteral("about")});

    if (!mission) {
        rows.append({AgentMemory::summary(agent.name, store), QStringLiteral("memory")});
        const std::optional<QString> model = RoleSettings::shared().model(QStringLiteral("chat"));
        rows.append({model ? ModelChoices::label(model) : QStringLiteral("Default"), QStringLiteral("model")});
    } else {
        rows.append({mission->kindLabel(), QStringLiteral("kind")});
        if (mission->schedule) {
            QString text = mission->schedule->label();
            // A schedule with no known next run still gets its row, just without the "next" part.
            if (const std::optional<QDateTime> next = FleetModel::nextRun(agent, store))
                text += QStringLiteral(" · next ") + RelativeDate::text(*next, Time::now());
            rows.append({text, QStringLiteral("schedule")});
        }
        rows.append({ModelChoices::label(mission->model), QStringLiteral("model")});
        const QDateTime created = QFileInfo(agent.dir + QStringLiteral("/mission.json")).birthTime();
        // Not every file system records when a file was created; the time is then invalid and the
        // row is left out.
        if (created.isValid()) rows.append({Dates::day(created.toLocalTime().date()), QStringLiteral("started")});

        const MissionState::Worth worth = store.missionState().worth(agent);
        // Fuel is shown in tokens or in money, as the setting says; a cost of 1.5 reads "$1.50 at
        // API prices".
        const QString fuel = Fuel::inTokens() ? Fuel::count(worth.tokens) + QStringLiteral(" tokens")
                                              : QString::asprintf("$%.2f at API prices", worth.cost);
        rows.append({QStringLiteral("%1 · %2 read · %3 useful · fuel %4")
                         .arg(reportCount(worth.reports))
                         .arg(worth.read)
                         .arg(worth.useful)
                         .arg(fuel),
                     QStringLiteral("so far")});
    }

    // A mission carries its own folder; an agent without one has its folder under the store's
    // home, by name.
    const QString folder = mission ? agent.dir : store.home() + QLatin1Char('/') + agent.name;
    rows.append({homeAbbreviated(folder), QStringLiteral("files: plain text you can read and edit"), true});
}

void meetingRows(QList<InfoRow>& rows, const ChatID& chat, const Conversation& meeting)
{
    const std::optional<QString> agenda = meeting.agenda();
    if (agenda && !agenda->isEmpty()) rows.append({*agenda, QStringLiteral("about")});
    // The date comes from the first turn, so a conversation without turns ends here, with its
    // agenda at most.
    if (meeting.turns.isEmpty()) return;
    if (const std::optional<QDateTime> date = meeting.turns.first().date())
        rows.append({Dates::dayAt(*date),
                     chat.kind == ChatID::Kind::meeting ? QStringLiteral("called") : QStringLiteral("started")});
}

}  // namespace

QList<InfoRow> infoRows(const ChatID& chat, const TeamWho& who, const AgentStore& store)
{
    QList<InfoRow> rows;
    // Neither part replaces the other: a direct chat tied to a mission can show both.
    if (who.agent) agentRows(rows, *who.agent, store);
    if (who.meeting) meetingRows(rows, chat, *who.meeting);
    return rows;
}

QStringList tabNames(const ChatID& chat, const TeamWho& who)
{
    // Only mission chats have a Reports tab. The chain of tests below stops at the first absent
    // link, so nothing empty is dereferenced.
    if (chat.kind != ChatID::Kind::mission) return {QStringLiteral("Members"), QStringLiteral("Links")};
    const bool satellites = who.agent && who.agent->mission && who.agent->mission->satellites &&
                            !who.agent->mission->satellites->isEmpty();
    if (satellites) return {QStringLiteral("Members"), QStringLiteral("Reports"), QStringLiteral("Links"), QStringLiteral("People")};
    return {QStringLiteral("Members"), QStringLiteral("Reports"), QStringLiteral("Links")};
}

QString homeAbbreviated(const QString& path)
{
    // Only a leading home folder, and only as a whole folder: "/home/u" must not
    // turn "/home/user2" into "~ser2".
    const QString home = QDir::homePath();
    // With an empty home each absolute path would match the prefix test, turning "/etc" into
    // "~/etc"; with "/" as home the root itself would show as "~".
    if (home.isEmpty() || home == QLatin1String("/")) return path;
    if (path == home) return QStringLiteral("~");
    // Cutting at the length of the home folder keeps the slash: with home "/home/u",
    // "/home/u/notes" becomes "~/notes".
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

}  // namespace TeamProfile

QString TeamProfile::reportCount(qint64 count)
{
    // Only exactly one takes the singular: "1 report", but "0 reports" and "2 reports".
    return QString::number(count) + (count == 1 ? QStringLiteral(" report") : QStringLiteral(" reports"));
}
