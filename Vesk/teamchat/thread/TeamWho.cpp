/*
 * Works out a chat's header at the moment of asking. of() picks one builder by the chat's kind,
 * and the builder fills the title, avatar, subtitle and working flag, then attaches the agent or
 * conversation it found. A mission, meeting or direct chat that the store doesn't have still gets
 * a header with placeholder texts, so callers need no case of their own for it.
 */
#include "teamchat/thread/TeamWho.h"

#include "agents/AgentStore.h"
#include "agents/MissionState.h"
#include "app/Clock.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "base/Text.h"
#include "base/Time.h"
#include "fleet/FleetModel.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/thread/ThreadParts.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString dot = QStringLiteral(" · ");

QString plural(qsizetype n, const QString& word)
{
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

TeamWho missionWho(const QString& name, const AgentStore& store)
{
    TeamWho who;
    who.agent = store.views().agentNamed(name);
    // No agent has this name: the name as given becomes the title, and the header counts one agent
    // and stays idle.
    if (!who.agent) {
        who.title = name;
        who.avatar = TeamAvatar::symbol(QStringLiteral("scope"), Palette::orbit());
        who.subtitle = TeamWho::agents(1);
        return who;
    }
    const Agent& agent = *who.agent;
    // The folder name as a title: each word's first letter up, the rest down.
    if (agent.mission) who.title = agent.mission->title;
    else if (agent.name == QLatin1String("chat")) who.title = Mirel::name();
    else who.title = Text::capitalizeWords(agent.name.toLower());
    who.avatar = ThreadParts::avatar(agent);
    // The mission's own agent plus its satellites: two satellites give "3 agents".
    qsizetype n = 1;
    if (agent.mission && agent.mission->satellites) n += agent.mission->satellites->size();
    const QString base = TeamWho::agents(n);

    // A paused mission counts as away for the chat actions, but its header says
    // it is paused rather than on vacation: the marker is read first.
    const QString marker = agent.dir + QStringLiteral("/done");
    const auto word = RunFiles::word(marker);
    // The order decides the subtitle: paused, then away, then a done marker that says something
    // else, then the next run, then the bare count. The away label replaces the agent count; the
    // others keep it.
    if (word && *word == QLatin1String("paused")) {
        who.subtitle = base + dot + QStringLiteral("paused");
    } else if (const auto away = MissionState::away(agent)) {
        who.subtitle = MissionState::vacationLabel(*away);
    } else if (QFileInfo::exists(marker)) {
        who.subtitle = base + dot + store.missionState().pausedReason(agent).toLower();
    } else if (const auto next = TeamWho::nextRun(agent, store)) {
        who.subtitle = TeamWho::nextRunText(*next, base);
    } else {
        who.subtitle = base;
    }
    who.working = store.views().working(agent);
    return who;
}

TeamWho meetingWho(const QString& id, const AgentStore& store)
{
    TeamWho who;
    who.avatar = TeamAvatar::symbol(QStringLiteral("person.3.fill"), Palette::lead());
    // A meeting that isn't in the store's list falls through the loop and shows as a new group at
    // work.
    for (const Conversation& meeting : DirectChats::meetings(store)) {
        if (meeting.id != id) continue;
        who.title = ThreadParts::meetingTitle(meeting);
        // Counts two members beyond the attendees: three attendees give "5 members".
        who.subtitle = QString::number(ThreadParts::attendees(meeting).size() + 2) + QStringLiteral(" members");
        who.working = meeting.working();
        who.meeting = meeting;
        return who;
    }
    who.title = QStringLiteral("New group");
    who.subtitle = QStringLiteral("starting…");
    who.working = true;
    return who;
}

TeamWho dmWho(const QString& id, const AgentStore& store)
{
    TeamWho who;
    const auto chat = DirectChats::directChat(id, store);
    // Without the chat the header shows neutral texts and counts as working, with agent and
    // meeting left unset.
    if (!chat) {
        who.title = QStringLiteral("Direct message");
        who.avatar = TeamAvatar::symbol(QStringLiteral("person.fill"), Palette::secondary());
        who.working = true;
        return who;
    }
    // Set only when the chat has exactly one member. That member's detail goes into the subtitle,
    // and its mission, if any, gives the agent; a chat with more members has no agent and shows a
    // count one above its list, so three give "4 members".
    std::optional<TeamContact> single;
    if (chat->members.size() == 1) single = chat->members.first();
    who.title = chat->title();
    who.avatar = chat->avatar();
    if (chat->members.size() < 2)
        who.subtitle = QStringLiteral("direct message · ") + (single ? single->detail : QString());
    else
        who.subtitle = QString::number(chat->members.size() + 1) + QStringLiteral(" members");
    who.working = chat->working();
    if (single)
        if (const auto mission = single->mission()) who.agent = store.views().agentNamed(*mission);
    if (!chat->convs.isEmpty()) who.meeting = chat->convs.first();
    return who;
}

TeamWho mirelWho(const AgentStore& store)
{
    TeamWho who;
    who.title = Mirel::name();
    who.avatar = TeamAvatar::mirel();
    who.subtitle = QStringLiteral("chief of staff · leads ") + plural(store.allMissions().size(), QStringLiteral("mission"));
    // Meetings and direct messages run under the assistant's folder too, but
    // they are other chats' work.
    const QList<Run> runs = store.runs().value(QStringLiteral("chat"));
    // One working run of the assistant's own is enough. A run without a kind reads as "" and
    // counts as its own.
    for (const Run& run : runs) {
        if (run.status != QLatin1String("working")) continue;
        const QString kind = run.kind.value_or(QString());
        if (kind == QLatin1String("board") || kind == QLatin1String("dm")) continue;
        who.working = true;
        break;
    }
    who.agent = store.views().chatAgent();
    return who;
}

}  // namespace

TeamWho TeamWho::of(const ChatID& chat, const AgentStore& store)
{
    // With no default case a compiler can warn when a kind is added without a builder; the return
    // below covers a value outside the enum.
    switch (chat.kind) {
    case ChatID::Kind::mission: return missionWho(chat.value, store);
    case ChatID::Kind::meeting: return meetingWho(chat.value, store);
    case ChatID::Kind::dm: return dmWho(chat.value, store);
    case ChatID::Kind::mirel: return mirelWho(store);
    }
    return {};
}

std::optional<QDateTime> TeamWho::nextRun(const Agent& agent, const AgentStore& store)
{
    return FleetModel::nextRun(agent, store);
}

QString TeamWho::nextRunText(const QDateTime& date, const QString& base)
{
    // Both sides become local calendar dates first, so midnights are counted, not hours: at 23:50
    // a run due at 00:10 is "tomorrow". A run today gets no day word, and other days get the short
    // weekday name.
    const QDate today = Time::now().toLocalTime().date();
    const QDate day = date.toLocalTime().date();
    const qint64 days = today.daysTo(day);
    QString word;
    if (days == 1) word = QStringLiteral("tomorrow ");
    else if (days != 0) word = QLocale().dayName(day.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ');
    return QStringLiteral("Next run ") + word + Clock::time(date) + dot + base;
}

QString TeamWho::agents(qsizetype n) { return plural(n, QStringLiteral("agent")); }
