/*
 * Sorts the store's runs into team chat's conversations by the kind of each conversation's first
 * run: "dm" for direct messages, "board" for meetings, the rest for the assistant. directChats()
 * builds on directMessages(), giving each ungrouped conversation its own chat and merging those
 * that share a `group` file, with the roster filling in and ordering the members. directChat() and
 * messagePerson() search that result, while rounds() regroups a chat's runs by the message they
 * answer. Nothing is kept here between calls, so a lookup by id rebuilds the whole list.
 */
#include "teamchat/chats/DirectChats.h"

#include "agents/AgentStore.h"
#include "agents/Person.h"
#include "base/Files.h"
#include "base/Text.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/TeamChatState.h"

#include <QMap>
#include <algorithm>

namespace {

bool firstKindIs(const Conversation& c, const char* kind)
{
    // A conversation without turns matches no kind, so the negated tests in mirelConversations()
    // let it through.
    return !c.turns.isEmpty() && c.turns.first().kind == QLatin1String(kind);
}

void sortByID(QList<Conversation>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Conversation& a, const Conversation& b) { return a.id < b.id; });
}

}  // namespace

QList<Conversation> DirectChats::directMessages(const AgentStore& store)
{
    QStringList names{QStringLiteral("chat")};
    QStringList people;
    for (auto it = store.runs().cbegin(); it != store.runs().cend(); ++it)
        if (it.key().startsWith(QLatin1String("person-"))) people << it.key();
    people.sort();
    names += people;
    QList<Conversation> out;
    for (const QString& name : names)
        for (const Conversation& c : store.views().conversations(name))
            if (firstKindIs(c, "dm")) out << c;
    return out;
}

QList<DirectChat> DirectChats::directChats(const AgentStore& store)
{
    using Pair = std::pair<TeamContact, Conversation>;
    QList<DirectChat> out;
    QMap<QString, QList<Pair>> groups;
    for (const Conversation& c : directMessages(store)) {
        const auto party = Contacts::dmWith(c, store);
        if (!party) continue;
        // The first run's folder decides the group. first() is allowed here because
        // directMessages() keeps only conversations that have a first run.
        if (const auto group = ChatFiles::file(c.turns.first().dir(), QStringLiteral("group"))) {
            groups[*group].append({*party, c});
            continue;
        }
        out.append({c.id, {*party}, {c}});
    }
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QList<Pair>& pairs = it.value();
        // Conversation id is the base order. It stands as it is for a group without a readable
        // roster, and it breaks ties in the roster sort below because that sort is stable.
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.second.id < b.second.id; });
        if (const auto roster = GroupRoster::roster(it.key())) {
            for (const QString& id : *roster) {
                const bool present = std::any_of(pairs.cbegin(), pairs.cend(), [&](const Pair& p) { return p.first.id == id; });
                if (present) continue;
                if (const auto member = Contacts::memberContact(id, store))
                    pairs.append({*member, Conversation{QStringLiteral("pending-") + it.key() + QLatin1Char('-') + id, {}}});
            }
            // Members missing from the roster sort behind it. With roster a, b, c and speakers x,
            // c, a, member b is added as pending, the positions are 3, 2, 0, 1 and the result is
            // a, b, c, x.
            const auto position = [&](const Pair& p) {
                const qsizetype i = roster->indexOf(p.first.id);
                return i < 0 ? roster->size() : i;
            };
            std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) { return position(a) < position(b); });
        }
        DirectChat chat{it.key(), {}, {}};
        for (const Pair& p : pairs) {
            chat.members << p.first;
            chat.convs << p.second;
        }
        out << chat;
    }
    return out;
}

std::optional<DirectChat> DirectChats::directChat(const QString& id, const AgentStore& store)
{
    for (const DirectChat& chat : directChats(store))
        if (chat.id == id) return chat;
    return std::nullopt;
}

QList<Conversation> DirectChats::mirelConversations(const AgentStore& store)
{
    const auto agent = store.views().chatAgent();
    if (!agent) return {};
    QList<Conversation> out;
    for (const Conversation& c : store.views().conversations(agent->name))
        if (!firstKindIs(c, "board") && !firstKindIs(c, "dm")) out << c;
    sortByID(out);
    return out;
}

QList<Conversation> DirectChats::meetings(const AgentStore& store)
{
    const auto agent = store.views().chatAgent();
    if (!agent) return {};
    QList<Conversation> out;
    for (const Conversation& c : store.views().conversations(agent->name))
        if (firstKindIs(c, "board")) out << c;
    return out;
}

QList<Run> DirectChats::reports(const AgentStore& store, const Agent& mission)
{
    QList<Run> out;
    for (const Run& run : store.missionState().pulls(mission))
        if (!TeamChatCaches::shared().satellite(run)) out << run;
    return out;
}

QList<QList<Run>> DirectChats::rounds(const DirectChat& chat)
{
    QList<QList<Run>> out;
    QHash<QString, qsizetype> indexed;
    for (const Run& run : chat.turns()) {
        if (const auto round = ChatFiles::file(run.dir(), QStringLiteral("round"))) {
            const auto it = indexed.constFind(*round);
            if (it != indexed.cend()) {
                out[*it].append(run);
            } else {
                // Positions rather than references are remembered, since appending may move the
                // stored lists. Rounds are only added at the end, so a position stays valid.
                indexed.insert(*round, out.size());
                out.append({run});
            }
            continue;
        }
        if (!out.isEmpty() && !out.last().isEmpty()) {
            const Run& first = out.last().first();
            const auto a = first.date();
            const auto b = run.date();
            // Without a `round` file, a run joins the last round when it has the same question and
            // is dated under 60 seconds after that round's first run. Runs at 0, 40 and 70 seconds
            // give two rounds: the third is measured from 0, not from 40.
            if (first.question == run.question && a && b && a->secsTo(*b) < 60) {
                out.last().append(run);
                continue;
            }
        }
        out.append({run});
    }
    return out;
}

void DirectChats::messagePerson(TeamChatState& state, const AgentStore& store, const QString& personId)
{
    std::optional<DirectChat> best;
    QString bestTurn;
    for (const DirectChat& chat : directChats(store)) {
        if (chat.members.size() != 1 || chat.members.first().id != personId) continue;
        const QList<Run> turns = chat.turns();
        const QString last = turns.isEmpty() ? QString() : turns.last().id;
        // Run ids stand in for time. The `!best` test lets a chat without runs be taken, since its
        // empty id is greater than nothing.
        if (!best || last > bestTurn) {
            best = chat;
            bestTurn = last;
        }
    }
    if (best) {
        state.open(ChatID::dm(best->id));
        return;
    }
    state.newChat();
    state.form().setPicks({personId});
}
