/*
 * Turns the runs behind a chat into its ordered lines and keeps the result per chat in the shared
 * caches. A request first gathers a key from the store; a cached list with an equal key is
 * returned at once, otherwise the builder for the chat's kind makes the bare lines and the day
 * separators go in last. The key alone decides whether a list is stale, so a builder that starts
 * to depend on something new needs it in the key as well. Each builder answers an unknown name or
 * id with an empty list.
 */
#include "teamchat/thread/Threads.h"

#include "agents/AgentStore.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/TeamChatCaches.h"

#include <QFileInfo>
#include <algorithm>

namespace {

using ThreadKey = TeamChatCaches::ThreadKey;

// Collects what the chat's lines are derived from, so that comparing two keys stands in for
// comparing two threads. A mission's key also holds the mission itself, because the sender's name,
// the colours and the satellites come from it and can change without a new run.
ThreadKey keyFor(const ChatID& chat, const AgentStore& store)
{
    ThreadKey key;
    key.mirel = Mirel::name();
    const RunTable& table = store.runs();
    switch (chat.kind) {
    case ChatID::Kind::mission:
        key.runs = table.value(chat.value);
        if (const auto agent = store.views().agentNamed(chat.value)) key.mission = agent->mission;
        break;
    // Takes the runs under "chat" and under every "person-" name, not just those of this chat, so
    // a run in one direct chat also causes a rebuild of the others.
    case ChatID::Kind::dm:
        // The table is ordered by agent name already.
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (it.key() == QLatin1String("chat") || it.key().startsWith(QLatin1String("person-"))) key.runs += it.value();
        break;
    case ChatID::Kind::meeting:
    case ChatID::Kind::mirel: key.runs = table.value(QStringLiteral("chat")); break;
    }
    return key;
}

// Collects reports and conversation turns as separate groups of lines, each tagged with its run's
// id, then sorts the groups by id and flattens them into one thread.
QList<TeamLine> missionThread(const QString& name, const AgentStore& store)
{
    const auto agent = store.views().agentNamed(name);
    if (!agent) return {};
    const std::optional<Mission>& mission = agent->mission;
    const QString sender = Contacts::seatName(mission);
    const bool team = mission && mission->satellites && !mission->satellites->isEmpty();
    const QColor colour = team ? Palette::lead() : Palette::colorOfKind(mission ? mission->kind : std::nullopt);
    QStringList satellites;
    if (mission && mission->satellites)
        for (const Mission::Satellite& s : *mission->satellites) satellites << s.name;

    using Entry = std::pair<QString, QList<TeamLine>>;
    // One entry holds all the lines of one run, so sorting cannot part a question from its reply.
    QList<Entry> entries;
    const QList<Run> all = DirectChats::reports(store, *agent);
    for (const Run& run : all)
        entries.append({run.id, {TeamLine::theirs(run, sender, colour, true)}});
    const QList<QColor> agentColours = Palette::agentColors();
    for (const Conversation& c : store.views().conversations(name)) {
        for (qsizetype i = 0; i < c.turns.size(); ++i) {
            const Run& run = c.turns[i];
            QList<TeamLine> lines;
            // The divider belongs to the first turn's entry and moves with it, even when reports
            // sort in between the turns of a conversation.
            if (i == 0) lines << TeamLine::divider(c.id, QStringLiteral("Chat about the reports"));
            // The addressee is looked up only for a mission with satellites; otherwise the reply
            // goes under the mission's own seat name.
            const auto to = team ? ChatFiles::file(run.dir(), QStringLiteral("to")) : std::nullopt;
            lines << TeamLine::mine(run);
            if (to) {
                const qsizetype at = satellites.indexOf(*to);
                // The satellite's position picks its colour and wraps round: with three colours,
                // the one at index 4 gets colour 1. A name that is not in the list has index -1
                // and takes the member colour, and the empty check keeps the modulo from dividing
                // by zero.
                const QColor tint = at < 0 || agentColours.isEmpty() ? Palette::member() : agentColours[at % agentColours.size()];
                lines << TeamLine::theirs(run, *to, tint, false);
            } else {
                lines << TeamLine::theirs(run, sender, colour, false);
            }
            entries.append({run.id, std::move(lines)});
        }
    }
    // Ids are compared as text. Entries with equal ids keep the order they were added in, reports
    // before turns.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    QList<TeamLine> out;
    out.reserve(all.size() * 2 + store.runs().value(name).size());
    for (Entry& e : entries)
        for (TeamLine& line : e.second) out.append(std::move(line));
    return out;
}

// The first turn gives a single line of notes without a question; each later turn gives a question
// and a reply. A meeting of three turns therefore has 1 + 2 + 2 = 5 lines.
QList<TeamLine> meetingThread(const QString& id, const AgentStore& store)
{
    for (const Conversation& c : DirectChats::meetings(store)) {
        if (c.id != id) continue;
        QList<TeamLine> out;
        for (qsizetype i = 0; i < c.turns.size(); ++i) {
            if (i == 0) {
                out << TeamLine::theirs(c.turns[i], QStringLiteral("Meeting notes"), Palette::lead(), true);
                continue;
            }
            out << TeamLine::mine(c.turns[i]) << TeamLine::theirs(c.turns[i], Mirel::name(), Palette::chat(), false);
        }
        return out;
    }
    return {};
}

// Gives a reply the colour of its sender's avatar. Only symbols and initials bring a colour of
// their own, and they fall back to the chat colour when none is set.
QColor tintOf(const TeamAvatar& avatar)
{
    switch (avatar.kind) {
    case TeamAvatar::Kind::symbol:
    case TeamAvatar::Kind::initial: return avatar.color.value_or(Palette::chat());
    case TeamAvatar::Kind::emoji:
    case TeamAvatar::Kind::group: return Palette::lead();
    case TeamAvatar::Kind::mirel: break;
    }
    return Palette::chat();
}

// With at most one member, each turn becomes a question and an unnamed reply. With more, each
// round shows its question once, followed by the members' replies under their names.
QList<TeamLine> directThread(const QString& id, const AgentStore& store)
{
    const auto chat = DirectChats::directChat(id, store);
    if (!chat) return {};
    QList<TeamLine> out;
    if (chat->members.size() <= 1) {
        for (const Run& run : chat->turns()) out << TeamLine::mine(run) << TeamLine::theirs(run, std::nullopt, Palette::chat(), false);
        return out;
    }
    // The rounds hand back bare runs, so the sender is found again through the run's folder.
    // Members and conversations are paired by index, up to the shorter list: three members with
    // two conversations map only the first two.
    QHash<QString, TeamContact> byFolder;
    const qsizetype pairs = std::min(chat->members.size(), chat->convs.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        const TeamContact& contact = chat->members[i];
        // A side effect of building: the avatar is left in the shared caches under the member's
        // name. A thread served from the cache does not get here.
        TeamChatCaches::shared().faces.insert(contact.name, contact.avatar);
        for (const Run& run : chat->convs[i].turns) byFolder.insert(run.dir(), contact);
    }
    for (const QList<Run>& round : DirectChats::rounds(*chat)) {
        if (round.isEmpty()) continue;
        out << TeamLine::mine(round.first());
        for (const Run& run : round) {
            // A run with a "pass" file adds no reply. The question above stays, even if every run
            // of the round passed.
            if (QFileInfo::exists(run.file(QStringLiteral("pass")))) continue;
            const auto it = byFolder.constFind(run.dir());
            // A run that no paired conversation holds is still shown, but without a name and in
            // the chat colour.
            if (it == byFolder.cend()) out << TeamLine::theirs(run, std::nullopt, Palette::chat(), false);
            else out << TeamLine::theirs(run, it->name, tintOf(it->avatar), false);
        }
    }
    return out;
}

QList<TeamLine> mirelThread(const AgentStore& store)
{
    QList<TeamLine> out;
    const QList<Conversation> conversations = DirectChats::mirelConversations(store);
    for (qsizetype i = 0; i < conversations.size(); ++i) {
        const Conversation& c = conversations[i];
        const QString channel = c.channel();
        const bool mac = channel == QLatin1String("Mac");
        // Conversations are divided from the second one on. A channel other than "Mac" is named in
        // the divider and on each of the user's lines in that conversation.
        if (i > 0) out << TeamLine::divider(c.id, mac ? QStringLiteral("New chat") : QStringLiteral("New chat ") + Contacts::via(channel));
        const std::optional<QString> label = mac ? std::nullopt : std::optional<QString>(Contacts::via(channel));
        for (const Run& run : c.turns) {
            // A brief has no question of the user's, so it adds only the one titled line.
            if (run.kind == QLatin1String("brief")) {
                out << TeamLine::theirs(run, QStringLiteral("Brief"), Palette::lead(), true);
                continue;
            }
            out << TeamLine::mine(run, label) << TeamLine::theirs(run, std::nullopt, Palette::chat(), false);
        }
    }
    return out;
}

// A separator at the first dated line, at each change of day and after a
// pause of more than an hour.
QList<TeamLine> withDays(QList<TeamLine> lines)
{
    QList<TeamLine> out;
    out.reserve(lines.size() + lines.size() / 4);
    // The date of the last dated line, not of the last separator, so a long but steady exchange
    // within one day is not split.
    std::optional<QDateTime> previous;
    for (TeamLine& line : lines) {
        // Dividers pass through without a date and leave `previous` alone.
        const bool dated = line.kind == TeamLine::Kind::mine || line.kind == TeamLine::Kind::theirs;
        if (const auto date = dated ? line.run.date() : std::nullopt) {
            // Lines at 10:00, 10:50 and 11:55 on one day get separators before the first and the
            // third, as the gaps are 50 and 65 minutes. A pause of exactly 3600 seconds adds none.
            if (!previous || previous->date() != date->date() || previous->secsTo(*date) > 3600) out << TeamLine::day(*date);
            previous = date;
        }
        out.append(std::move(line));
    }
    return out;
}

QList<TeamLine> buildThread(const ChatID& chat, const AgentStore& store)
{
    switch (chat.kind) {
    case ChatID::Kind::mission: return withDays(missionThread(chat.value, store));
    case ChatID::Kind::meeting: return withDays(meetingThread(chat.value, store));
    case ChatID::Kind::dm: return withDays(directThread(chat.value, store));
    case ChatID::Kind::mirel: return withDays(mirelThread(store));
    }
    return {};
}

}  // namespace

QList<TeamLine> Threads::thread(const ChatID& chat, const AgentStore& store)
{
    ThreadKey key = keyFor(chat, store);
    auto& cache = TeamChatCaches::shared().threads;
    const auto it = cache.constFind(chat);
    if (it != cache.cend() && it->key == key) return it->lines;
    QList<TeamLine> lines = buildThread(chat, store);
    // The cached and the returned list share their data until one of them is modified, so keeping
    // a copy here is cheap.
    cache.insert(chat, {std::move(key), lines});
    return lines;
}

// Question lines are skipped because they carry the same run as a reply, which would otherwise be
// listed twice.
QList<Run> Threads::runs(const QList<TeamLine>& lines)
{
    QList<Run> out;
    for (const TeamLine& line : lines)
        if (line.kind == TeamLine::Kind::theirs) out << line.run;
    return out;
}

QList<MembersLinks::Link> Threads::links(const QList<TeamLine>& lines)
{
    return MembersLinks::linksIn(runs(lines));
}
