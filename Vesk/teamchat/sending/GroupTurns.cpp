/*
 * Runs a group chat round in which members answer one at a time, keeping the live rounds in a
 * table by group id. send() stores a round and calls next(), which launches one run for the first
 * member in the queue; started() records the run's id, and advance() waits for it to end before
 * calling next() again. A reply that names another member puts that member at the head of the
 * queue. Callbacks can arrive after a newer message has replaced the round, so they carry its name
 * and sameRound() checks it. A group counts as busy for as long as it has an entry in the table.
 */
#include "teamchat/sending/GroupTurns.h"

#include "agents/AgentStore.h"
#include "agents/EngineContract.h"
#include "agents/RoleSettings.h"
#include "agents/HandedFiles.h"
#include "agents/People.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "teamchat/sending/Contexts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/sending/GroupPick.h"
#include "teamchat/TeamChat.h"

#include <QFileInfo>
#include <QUuid>

// One table for the process, with at most one round per group. References and pointers into it
// last only until the next insert or remove.
QHash<QString, GroupTurns::Turns>& GroupTurns::active()
{
    static QHash<QString, Turns> rounds;
    return rounds;
}

// Groups that DirectChats may not find yet. An entry goes once a run of the group has started, or
// when its round ends.
QHash<QString, DirectChat>& GroupTurns::fresh()
{
    static QHash<QString, DirectChat> groups;
    return groups;
}

bool GroupTurns::busy(const QString& groupID)
{
    return active().contains(groupID);
}

std::optional<DirectChat> GroupTurns::chat(const QString& groupID, const AgentStore& store)
{
    // The stored chat wins over the fresh entry, as it carries the turns made so far.
    if (auto known = DirectChats::directChat(groupID, store)) return known;
    const auto it = fresh().constFind(groupID);
    if (it != fresh().constEnd()) return *it;
    return std::nullopt;
}

// The group turn loop: the chosen members answer one after another, each as
// one engine run, and a reply ending in @Name hands the turn on.
namespace {

const QString working = QStringLiteral("working");

std::optional<Run> findRun(const AgentStore& store, const QString& agent, const QString& id)
{
    const QList<Run> runs = store.runs().value(agent);  // const: a loop over the temporary would copy every run
    for (const Run& run : runs)
        if (run.id == id) return run;
    return std::nullopt;
}

// The agent folder of a run folder <agents>/<agent>/runs/<id>.
QString agentOf(const Run& run)
{
    return QFileInfo(QFileInfo(QFileInfo(run.dir()).path()).path()).fileName();
}

qsizetype position(const DirectChat& chat, const QString& contactID)
{
    for (qsizetype i = 0; i < chat.members.size(); ++i)
        if (chat.members[i].id == contactID) return i;
    return -1;
}

// The "@Name" instruction is what handoff() later looks for in the reply; the two have to change
// together.
QString memberPrompt(const DirectChat& chat, qsizetype member)
{
    QStringList others;
    for (qsizetype i = 0; i < chat.members.size(); ++i)
        if (i != member) others << chat.members[i].name;
    return QStringLiteral("This is a group chat between the user, you (") + chat.members[member].name +
           QStringLiteral(") and ") + others.join(QStringLiteral(", ")) +
           QStringLiteral(". It's your turn: answer for yourself only, briefly, like a chat. Don't repeat what others "
                          "said. To pass the turn to another member, end with @Name and your question to them.");
}

// The round is still the one a callback was made for: a newer message replaces it.
GroupTurns::Turns* sameRound(const QString& groupID, const QString& round)
{
    auto it = GroupTurns::active().find(groupID);
    return it != GroupTurns::active().end() && it->round == round ? &*it : nullptr;
}

// Declared ahead because started() and next() call each other: a failed start moves straight on to
// the next member.
void next(const QString& groupID, AgentStore& store);

void started(const QString& groupID, const QString& round, const QString& member, const QString& agent,
             const std::optional<QString>& runID, AgentStore& store)
{
    if (!runID) {
        // A member whose run could not start is skipped, so the round does not wait for ever.
        if (!sameRound(groupID, round)) return;
        Log::line(QStringLiteral("group ") + groupID + QStringLiteral(": ") + member +
                  QStringLiteral("'s run did not start; skipped"));
        next(groupID, store);
        return;
    }
    if (GroupTurns::Turns* turns = sameRound(groupID, round)) {
        // advance() skips a round without a current run and finds the run by agent and id, so both
        // are set together.
        turns->current = *runID;
        turns->agent = agent;
    }
    // Now that a run exists, the group no longer needs its fresh entry. remove() returns a count,
    // so the chat is opened only on the first start.
    if (GroupTurns::fresh().remove(groupID) > 0) TeamChat::state().open(ChatID::dm(groupID));
    // The run may have ended before its id came back, while the store was already showing it.
    GroupTurns::advance(store);
}

void next(const QString& groupID, AgentStore& store)
{
    // Each pass takes one member off the queue. The loop repeats only for an id that is no longer
    // in the chat, and ends once a run is launched or the queue is empty.
    for (;;) {
        auto it = GroupTurns::active().find(groupID);
        if (it == GroupTurns::active().end()) return;
        const auto chat = GroupTurns::chat(groupID, store);
        if (!chat || it->queue.isEmpty()) {
            // Removing the entry is what ends the round and makes busy() false.
            GroupTurns::active().remove(groupID);
            GroupTurns::fresh().remove(groupID);
            return;
        }
        // Taken from the live entry, so the shortened queue is already in the table when the run
        // reports back.
        const QString id = it->queue.takeFirst();
        const qsizetype index = position(*chat, id);
        if (index < 0) continue;
        // Copied, because the calls below may change the table and leave the iterator dangling.
        const GroupTurns::Turns turns = *it;
        const TeamContact member = chat->members[index];

        QStringList parts{memberPrompt(*chat, index)};
        if (auto news = Contexts::groupNews(*chat, index, turns.round)) parts << *news;
        if (turns.file) parts << *turns.file;
        const auto person = People::shared().personFor(member.id);
        const std::optional<QString> personID = person ? std::optional(person->id) : std::nullopt;

        std::optional<QString> resumable;
        QString agent;
        const QList<Run> own = chat->convs.value(index).turns;
        // Walks the member's own turns from the newest back and resumes the first whose folder
        // holds a session_id file. Without one, the run starts fresh under the person's home
        // agent, or under "chat" when no person stands behind the member.
        for (auto run = own.rbegin(); run != own.rend() && !resumable; ++run)
            if (QFileInfo(run->dir() + QStringLiteral("/session_id")).isFile()) {
                resumable = run->id;
                agent = agentOf(*run);  // a follow-up stays with the agent it resumes
            }
        if (!resumable) agent = person ? People::shared().home(*person) : QStringLiteral("chat");
        EngineArgs args = resumable ? EngineContract::follow(*resumable, turns.text) : EngineContract::run(agent, turns.text);
        args.person(personID).round(turns.round).model(RoleSettings::shared().model(QStringLiteral("agents")));
        // Only a fresh run gets the full introduction, placed ahead of the other parts. A resumed
        // one gets just the prompt, the news and any file.
        if (!resumable) {
            args.kind(QStringLiteral("dm"));
            parts.prepend(Contexts::dmContext(member, store, chat->members));
        }
        if (turns.png) args.image(HandedFiles::picture(*turns.png));
        args.context(HandedFiles::context(parts.join(QStringLiteral("\n\n---\n\n"))));

        const QString round = turns.round;
        if (resumable) {
            // Values are captured by copy because this frame is gone when the callback runs; the
            // store is held by reference and must outlive it.
            store.launcher().vesk(args, [groupID, round, name = member.name, agent, &store](const std::optional<QString>& runID) {
                started(groupID, round, name, agent, runID, store);
            });
        } else {
            store.launcher().vesk(args, [groupID, round, member, agent, &store](const std::optional<QString>& runID) {
                if (runID) {
                    const QString runs = store.home() + QLatin1Char('/') + agent + QStringLiteral("/runs");
                    const QString dir = runs + QLatin1Char('/') + *runID;
                    if (QFileInfo(dir).isDir()) {
                        // These two files record which group and which member the new run belongs
                        // to. They are written before drop() and refresh(), so a reading of the
                        // folder after that finds them. A resumed run does not get them here.
                        Files::writeInside(runs, dir + QStringLiteral("/group"), (groupID + QLatin1Char('\n')).toUtf8());
                        Files::writeInside(runs, dir + QStringLiteral("/dm"), (member.id + QLatin1Char('\n')).toUtf8());
                        store.runIndex().drop(dir);
                    }
                    store.refresh();
                }
                // Comes after the refresh, so the advance() inside started() looks at the updated
                // store.
                started(groupID, round, member.name, agent, runID, store);
            });
        }
        return;
    }
}

// The member named with @ in a finished reply, when it is someone other than the
// speaker who is not already waiting.
std::optional<QString> handoff(const QString& groupID, const Run& run, const GroupTurns::Turns& turns,
                               const AgentStore& store)
{
    auto chat = DirectChats::directChat(groupID, store);
    if (!chat && GroupTurns::fresh().contains(groupID)) chat = GroupTurns::fresh().value(groupID);
    if (!chat) return std::nullopt;
    const auto result = run.result();
    if (!result) return std::nullopt;
    const QString text = result->toLower();
    // Stays -1 if no conversation holds the run; then no member is excluded as the speaker.
    qsizetype speaker = -1;
    for (qsizetype i = 0; i < chat->convs.size() && speaker < 0; ++i)
        for (const Run& r : chat->convs[i].turns)
            if (r.dir() == run.dir()) speaker = i;
    for (qsizetype i = 0; i < chat->members.size(); ++i) {
        const TeamContact& m = chat->members[i];
        if (i == speaker || turns.queue.contains(m.id)) continue;
        // Members are tried in roster order, so when a reply names two, the one earlier in the
        // roster gets the turn, wherever the names stand in the text.
        for (const QString& form : GroupPick::names(m))
            if (text.contains(QLatin1Char('@') + form)) return m.id;
    }
    return std::nullopt;
}

}  // namespace

void GroupTurns::follow(AgentStore& store)
{
    static const char* const hooked = "groupTurnsHooked";
    // The mark sits on the store itself, so repeated calls from send() connect just once. A second
    // connection would run advance() twice for each change.
    if (store.property(hooked).toBool()) return;
    store.setProperty(hooked, true);
    QObject::connect(&store, &AgentStore::runsChanged, &store, [&store] { GroupTurns::advance(store); });
}


void GroupTurns::send(const QString& text, const DirectChat& chat, const std::optional<QByteArray>& png,
                      const std::optional<QString>& file, AgentStore& store)
{
    // The old round is looked up just for the log line; insert() below replaces it, queue
    // included. Its running answer is not stopped here, but its callbacks no longer match the new
    // round's name.
    const auto old = active().constFind(chat.id);
    if (old != active().constEnd() && old->current) {
        const auto run = findRun(store, old->agent, *old->current);
        if (run && run->status == working)
            Log::line(QStringLiteral("group ") + chat.id + QStringLiteral(": a new message; ") +
                      QString::number(old->queue.size()) + QStringLiteral(" still to answer are dropped"));
    }
    const QList<TeamContact> chosen = GroupPick::pick(text, chat, store);
    QStringList names, ids;
    for (const TeamContact& c : chosen) {
        names << c.name;
        ids << c.id;
    }
    Log::line(QStringLiteral("group ") + chat.id + QStringLiteral(": ") + names.join(QStringLiteral(", ")) +
              QStringLiteral(" to answer"));
    Turns turns;
    turns.queue = ids;
    turns.text = text;
    // A fresh name per message, "round-" and eight characters of a UUID, lets sameRound() tell
    // this round from the one before.
    turns.round = QStringLiteral("round-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    turns.png = png;
    turns.file = file;
    // Must come before next(), which reads the round from the table.
    active().insert(chat.id, turns);
    follow(store);
    next(chat.id, store);
}

void GroupTurns::advance(AgentStore& store)
{
    // Loops over a copy, because insert() and next() change the table while the loop runs.
    const QHash<QString, Turns> rounds = active();
    for (auto it = rounds.begin(); it != rounds.end(); ++it) {
        if (!it->current) continue;
        const auto run = findRun(store, it->agent, *it->current);
        // A run the store does not list yet is treated like one still working; a later change of
        // the store brings control back here.
        if (!run || run->status == working) continue;
        Turns* now = sameRound(it.key(), it->round);
        // The copy may be out of date by now: a call made earlier in the loop can have replaced
        // the round or started its next run. Going on would then take a second member off the
        // queue.
        if (!now || now->current != it->current) continue;  // moved on meanwhile
        Turns copy = *now;
        // Cleared before next() so that an advance() arriving while the next run is being launched
        // skips this round.
        copy.current.reset();
        // The count lasts for the whole round, so members cannot pass the turn back and forth
        // without end. A run that failed hands nothing on, but the members still waiting get their
        // turn.
        if (run->status == QStringLiteral("done") && copy.handoffs < handoffLimit) {
            if (const auto to = handoff(it.key(), *run, copy, store)) {
                // Goes to the front: with Bob and Cy waiting, a reply ending in "@Dee" makes the
                // queue Dee, Bob, Cy.
                copy.queue.prepend(*to);
                ++copy.handoffs;
            }
        }
        // Written back first, since next() works on the table's entry and not on this copy.
        active().insert(it.key(), copy);
        next(it.key(), store);
    }
}
