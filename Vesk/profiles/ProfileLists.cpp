/*
 * Turns a chat and what is known about it into plain rows for the tabs under its profile.
 * members() chooses one builder by the kind of chat; the mission, meeting and direct builders
 * return an empty list when the agent, mission, meeting or direct chat they need is absent, and
 * otherwise start with the you() row. The mission rows and orgChart() read the same mission
 * through shared satellite helpers, so both show a satellite with the same avatar. reports() and
 * links() work from the thread's lines instead. No state is kept here, and tap() is the one
 * function that changes anything, namely the window state passed to it.
 */
#include "profiles/ProfileLists.h"

#include "app/Dates.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/SourcesLabel.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/ThreadParts.h"
#include "teamchat/thread/Threads.h"

#include <QCollator>
#include <algorithm>

namespace ProfileLists {
namespace {

QList<Mission::Satellite> satellitesOf(const Mission& mission)
{
    // A mission without the field and one with an empty list look the same from here on, so
    // callers need only test isEmpty().
    return mission.satellites.value_or(QList<Mission::Satellite>());
}

QStringList satelliteNames(const Mission& mission)
{
    QStringList names;
    for (const Mission::Satellite& s : satellitesOf(mission)) names << s.name;
    return names;
}

TeamAvatar satelliteAvatar(const Mission::Satellite& s, const Mission& mission, const People& people)
{
    // A satellite tied to a person who can be found is drawn with that person's name and tint. No
    // id, or an id the roster does not find, falls through to a colour picked for the satellite's
    // own name.
    if (const std::optional<Person> person = s.person ? people.person(*s.person) : std::nullopt)
        return TeamAvatar::initialOf(person->name, person->tint());
    return TeamAvatar::initialOf(s.name, Palette::colorOfAgent(s.name, satelliteNames(mission)));
}

bool noSources(const Mission::Sources& sources)
{
    // All five kinds of source must be absent; a single one is enough for the lead's row to get
    // its "reads" part.
    return sources.reddit.isEmpty() && !sources.hn && sources.web.isEmpty() && !sources.mine && !sources.track;
}

QList<MemberRow> missionMembers(const TeamWho& who, const People& people)
{
    // The mission is reached through the agent, so the agent is tested first. Without either, even
    // the "You" row is left out.
    if (!who.agent || !who.agent->mission) return {};
    const Agent& agent = *who.agent;
    const Mission& mission = *agent.mission;
    const QList<Mission::Satellite> satellites = satellitesOf(mission);
    const bool team = !satellites.isEmpty();
    QList<MemberRow> rows{you()};

    // A mission that names no lead and one whose lead is not in the roster both end in the
    // placeholder row below.
    if (const std::optional<Person> lead = mission.lead ? people.person(*mission.lead) : std::nullopt) {
        // With satellites the lead reports over them, and each satellite's row lists its own
        // sources. A lead working alone does the reading, so its row shows the mission's kind,
        // followed by the mission's sources if it has any.
        QString detail = QStringLiteral("reports to you over the team");
        if (!team) {
            detail = mission.kindLabel();
            if (!noSources(mission.sources)) detail += QStringLiteral(" · reads ") + SourcesLabel::of(mission.sources);
        }
        rows.append({TeamAvatar::initialOf(lead->name, lead->tint()), lead->name, detail,
                     team ? std::optional<QString>(QStringLiteral("lead")) : std::nullopt, std::nullopt, agent.name});
    } else {
        // The placeholder has neither a chat nor a card, so tap() does nothing on it.
        rows.append({TeamAvatar::symbol(QStringLiteral("person.fill.questionmark"), Qt::gray),
                     QStringLiteral("No agent yet"), QStringLiteral("add one with Edit"), std::nullopt, std::nullopt,
                     std::nullopt});
    }
    // Satellites follow in the mission's own order, with or without a lead. The card id joins
    // agent and satellite by a slash: agent "alpha" with satellite "scout" gives "alpha/scout",
    // while the lead's card is plain "alpha".
    for (const Mission::Satellite& s : satellites)
        rows.append({satelliteAvatar(s, mission, people), s.name,
                     QLatin1Char('@') + s.name + QStringLiteral(" · reads ") + SourcesLabel::of(s.sources),
                     std::nullopt, std::nullopt, agent.name + QLatin1Char('/') + s.name});
    return rows;
}

QList<MemberRow> meetingMembers(const TeamWho& who, const AgentStore& store)
{
    if (!who.meeting) return {};
    // you() returns a fresh value, so the new detail affects this list alone; the "owner" badge
    // stays.
    MemberRow me = you();
    me.detail = QStringLiteral("called the meeting");
    QList<MemberRow> rows{me};
    rows.append({TeamAvatar::mirel(), Mirel::name(), QStringLiteral("in the chair"), QStringLiteral("chair"),
                 std::nullopt, std::nullopt});
    for (const ThreadParts::Attendee& a : ThreadParts::attendees(*who.meeting)) {
        // Holding the list in one reference keeps it alive for the whole loop body and gives both
        // iterators the same list, so `found` can still be read when the row is built.
        const QList<Agent>& all = store.allMissions();
        // An attendee is a mission's title, or its folder when the meeting was called with it.
        const auto found = std::find_if(all.cbegin(), all.cend(),
                                        [&](const Agent& agent) { return agent.title() == a.title || agent.name == a.title; });
        // The first match wins when several missions fit. A matched attendee opens that mission's
        // profile; an unmatched one keeps the title and seat from the meeting and cannot be
        // tapped.
        if (found != all.cend())
            rows.append({ThreadParts::avatar(*found), found->title(), a.seat, std::nullopt, ChatID::mission(found->name),
                         std::nullopt});
        else
            rows.append({TeamAvatar::symbol(QStringLiteral("person.fill"), Palette::lead()), a.title, a.seat,
                         std::nullopt, std::nullopt, std::nullopt});
    }
    return rows;
}

QList<MemberRow> directMembers(const ChatID& chat, const AgentStore& store)
{
    const std::optional<DirectChat> direct = DirectChats::directChat(chat.value, store);
    if (!direct) return {};
    QList<MemberRow> rows{you()};
    for (const TeamContact& c : direct->members)
        rows.append({c.avatar, c.name, c.detail, std::nullopt, std::nullopt, c.id});
    return rows;
}

QList<MemberRow> assistantMembers(const AgentStore& store)
{
    QList<MemberRow> rows{you()};
    // This is a separate copy, because the sort below works in place and must not reorder the
    // store's own list.
    QList<Agent> missions = store.allMissions();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Titles are compared by the rules of the locale and without regard to case, so "alpha" comes
    // before "Beta", which a plain character comparison would reverse. The stable sort keeps
    // missions with equal titles in the store's order.
    std::stable_sort(missions.begin(), missions.end(),
                     [&](const Agent& a, const Agent& b) { return collator.compare(a.title(), b.title()) < 0; });
    for (const Agent& agent : missions) {
        // The detail is the mission's role if it has a non-empty one, else the label of its kind;
        // the bare word "mission" remains for an agent that carries no mission data.
        QString detail = QStringLiteral("mission");
        if (agent.mission)
            detail = agent.mission->role && !agent.mission->role->isEmpty() ? *agent.mission->role
                                                                             : agent.mission->kindLabel();
        rows.append({ThreadParts::avatar(agent), agent.title(), detail, std::nullopt, std::nullopt, agent.name});
    }
    return rows;
}

QString abbreviated(const QDateTime& date)
{
    // Day and time are taken in the zone the value already carries; nothing is converted to local
    // time here.
    return Dates::day(date.date(), {.abbreviated = true}) + QStringLiteral(", ") + Dates::time(date.time());
}

}  // namespace

std::optional<QString> visibleTab(const QStringList& names, const QString& picked)
{
    if (names.contains(picked)) return picked;
    if (!names.isEmpty()) return names.first();
    return std::nullopt;
}

MemberRow you()
{
    // With no chat and no card set, tapping this row does nothing in any list that uses it.
    return {TeamAvatar::symbol(QStringLiteral("person.fill"), Qt::gray), QStringLiteral("You"), QStringLiteral("owner"),
            QStringLiteral("owner"), std::nullopt, std::nullopt};
}

QList<MemberRow> members(const ChatID& chat, const TeamWho& who, const AgentStore& store, const People& people)
{
    switch (chat.kind) {
    case ChatID::Kind::mission: return missionMembers(who, people);
    case ChatID::Kind::meeting: return meetingMembers(who, store);
    case ChatID::Kind::dm: return directMembers(chat, store);
    case ChatID::Kind::mirel: return assistantMembers(store);
    }
    return {};
}

void tap(const MemberRow& row, TeamChatState& state)
{
    if (row.card) {
        state.setCard(row.card);
    } else if (row.open) {
        state.setSelected(row.open);
        state.setPane(TeamChatState::Pane::profile);
    }
}

QList<ReportRow> reports(const QList<TeamLine>& lines)
{
    // Pointers avoid copying lines that may be dropped below. They stay valid because `lines` is
    // not changed and outlives this function.
    QList<const TeamLine*> found;
    for (const TeamLine& line : lines)
        if (line.kind == TeamLine::Kind::theirs && line.report) found.append(&line);
    constexpr qsizetype most = 100;
    // Dropping from the front keeps the newest, provided the lines come in oldest first: of 130
    // reports, mid(30) leaves the last 100.
    if (found.size() > most) found = found.mid(found.size() - most);
    QList<ReportRow> rows;
    rows.reserve(found.size());
    for (const TeamLine* line : found) {
        const Run& run = line->run;
        // An empty optional equals neither word, so an unrated report, or one with another rating,
        // keeps the document symbol.
        const std::optional<QString> rating = run.rating();
        QString symbol = QStringLiteral("doc.text");
        if (rating == QLatin1String("useful")) symbol = QStringLiteral("hand.thumbsup.fill");
        else if (rating == QLatin1String("not")) symbol = QStringLiteral("hand.thumbsdown");
        // Only a finished run has its result shown; one in any other state shows that state
        // instead. A finished run without a result passes an empty string on.
        const QString preview =
            run.status == QLatin1String("done") ? ChatFiles::plain(run.result().value_or(QString())) : run.status;
        const std::optional<QDateTime> date = run.date();
        rows.append({symbol, preview, date ? std::optional<QString>(abbreviated(*date)) : std::nullopt, run.dir()});
    }
    return rows;
}

LinkRow linkRow(const MembersLinks::Link& link)
{
    LinkRow row;
    row.url = link.url;
    row.full = link.url.toString();
    QString host = link.url.host();
    host.remove(QStringLiteral("www."));
    // A mailto link, for example, has no host, so its row shows the full link under a "?". With
    // the host "docs.example.org" the title is the host and the letter is "D".
    row.title = host.isEmpty() ? row.full : host;
    row.letter = host.isEmpty() ? QStringLiteral("?") : host.left(1).toUpper();
    if (link.date) row.time = Summaries::listTime(*link.date);
    return row;
}

QList<LinkRow> links(const QList<TeamLine>& lines)
{
    QList<LinkRow> rows;
    for (const MembersLinks::Link& link : Threads::links(lines)) rows.append(linkRow(link));
    return rows;
}

std::optional<Chart> orgChart(const TeamWho& who, const People& people)
{
    // No chart without an agent, a mission and at least one satellite. TeamProfile::tabNames
    // offers the "People" tab of a mission chat on the same condition, so the two must change
    // together.
    if (!who.agent || !who.agent->mission) return std::nullopt;
    const Mission& mission = *who.agent->mission;
    const QList<Mission::Satellite> satellites = satellitesOf(mission);
    if (satellites.isEmpty()) return std::nullopt;
    Chart chart;
    const QString role = QStringLiteral("orchestrator · reports to you");
    // The chain gets exactly one node either way; a lead who is absent or not found is drawn as a
    // generic "Lead" box.
    if (const std::optional<Person> lead = mission.lead ? people.person(*mission.lead) : std::nullopt)
        chart.chain.append({lead->name, role, TeamAvatar::initialOf(lead->name, lead->tint()), std::nullopt});
    else
        chart.chain.append({QStringLiteral("Lead"), role, TeamAvatar::initial(QStringLiteral("L"), Palette::lead()),
                            std::nullopt});
    for (const Mission::Satellite& s : satellites)
        chart.team.append({s.name, QStringLiteral("worker · reads ") + SourcesLabel::of(s.sources),
                           satelliteAvatar(s, mission, people), std::nullopt});
    return chart;
}

}  // namespace ProfileLists
