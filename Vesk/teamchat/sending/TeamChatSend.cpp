/*
 * Turns a message into an engine run that follows an earlier run of the chat or opens a new one,
 * or into a round when the chat is a group. A typed message passes the setup gate, unanswerable()
 * and busy(), and is then queued or handed to dispatch(); flush() later sends what was queued
 * through the same dispatch(). Both paths share the state's queue, whose send time, run id and
 * not-started mark tell busy() whether an answer is still due. New direct chats and groups launch
 * without asking busy().
 */
#include "teamchat/sending/TeamChatSend.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/EngineContract.h"
#include "agents/HandedFiles.h"
#include "agents/People.h"
#include "app/Mirel.h"
#include "app/SetupGate.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Log.h"
#include "base/Time.h"
#include "platform/Alerts.h"
#include "teamchat/sending/Contexts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/sending/GroupTurns.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/Threads.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace TeamChatSend {
namespace {

using Outcome = SendResult::Outcome;
using Started = std::function<void(bool started)>;

// Touches neither the queue nor the composer: send() clears the box only on a sent or queued
// result, and flush() leaves the batch where it is, so the message survives a refusal.
SendResult refused(const ChatID& chat, const QString& notice)
{
    Log::line(QStringLiteral("team chat: ") + chat.key() + QStringLiteral(" not sent: ") + notice);
    return {Outcome::refused, notice};
}

// Looked up on disk at each call, so a run counts as soon as its session_id file exists. Runs
// without one are passed over when choosing what to follow.
bool hasSession(const Run& run) { return QFileInfo(run.dir() + QStringLiteral("/session_id")).isFile(); }

// The newest run with a session, searched from the newest back.
std::optional<Run> newestWithSession(const QList<Run>& runs)
{
    // Unlike continuing(), this sets no age limit and also accepts a run that is still working.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (hasSession(*it)) return *it;
    return std::nullopt;
}

// None for a picture or no attachment. A file notes.txt becomes "The user attached the file
// notes.txt:", a blank line, then its text.
std::optional<QString> fileText(const std::optional<TeamChatAttachment>& attachment)
{
    if (!attachment || !attachment->text) return std::nullopt;
    return QStringLiteral("The user attached the file ") + attachment->name + QStringLiteral(":\n\n") + *attachment->text;
}

// The common tail: the picture before the context file, each only when written.
void handOver(EngineArgs& args, const std::optional<QByteArray>& png, const QStringList& context)
{
    if (png) args.image(HandedFiles::picture(*png));
    // The pieces share one context file, set apart by a line of three dashes; with no pieces no
    // file is written.
    if (!context.isEmpty()) args.context(HandedFiles::context(context.join(QStringLiteral("\n\n---\n\n"))));
}

// Starts the message's run. When the engine cannot be started at all the chat
// says so in its thread, and a typed message (not a queued one, which stays in
// its queue) goes back into an empty box, so it is not lost.
void start(AgentStore& store, const EngineArgs& args, const Started& done, const ChatID& chat, TeamChatState& state,
           const QString& text, std::function<void(const QString& runID)> marker = {})
{
    // The launcher answers through a callback, by which time the state may be gone; the guarded
    // pointer then reads null and the queue and draft are left alone.
    const QPointer<TeamChatState> guard(&state);
    store.launcher().start(args, [done, marker, guard, chat, text](bool ran, const std::optional<QString>& runID) {
        // The marker needs only the run id, so it is written even when the state no longer exists.
        if (runID && marker) marker(*runID);
        if (guard) {
            // Set on success too, which clears the mark of an earlier failure; busy() would
            // otherwise go on reading the chat as idle.
            guard->queue().setNotStarted(chat, !ran);
            if (runID) guard->queue().setSentRun(chat, *runID);
        }
        // After the send has cleared the box, should this come before it returns.
        if (!ran && guard && !done)
            QTimer::singleShot(0, guard.data(), [guard, chat, text] {
                // Checked again when the timer fires: text typed in the meantime wins over the
                // returned message.
                if (guard && guard->draft(chat).isEmpty()) guard->setDraft(chat, text);
            });
        if (!ran) Log::line(QStringLiteral("team chat: ") + chat.key() + QStringLiteral(" not sent: the engine could not start"));
        // True only when a run id came back; flush() removes its batch from the queue on that
        // answer alone.
        if (done) done(runID.has_value());
    });
}

// Everything of send but the gate, the queue and the composer.
SendResult dispatch(const QString& text, const ChatID& chat, const std::optional<TeamChatAttachment>& attachment,
                    AgentStore& store, TeamChatState& state, const Started& done)
{
    // Picture and file text are kept apart because a group round takes them as they are, while the
    // other chats hand them over as engine arguments.
    const std::optional<QByteArray> png = attachment ? attachment->png : std::nullopt;
    const std::optional<QString> file = fileText(attachment);
    QStringList context;
    if (file) context << *file;

    switch (chat.kind) {
    case ChatID::Kind::mirel: {
        if (const std::optional<QString> why = unanswerable(chat, store)) return refused(chat, *why);
        const QList<Conversation> conversations = DirectChats::mirelConversations(store);
        const std::optional<Conversation> last =
            conversations.isEmpty() ? std::nullopt : std::optional<Conversation>(conversations.last());
        // With the fresh flag set nothing is continued, so the message opens a new conversation
        // even if the last one is recent.
        const auto run = state.freshMirel() ? std::nullopt : continuing(last, QStringLiteral("Mac"));
        EngineArgs args = run ? EngineContract::follow(run->id, text) : EngineContract::run(QStringLiteral("chat"), text);
        args.model(RoleSettings::shared().model(QStringLiteral("chat")));
        handOver(args, png, context);
        // Stamped before the launch, as in the other cases: until the new run shows among the
        // replies, busy() has only this time to go by.
        state.queue().setSentAt(chat, Time::now());
        start(store, args, done, chat, state, text);
        // The flag serves one message; left on, each later message would open yet another
        // conversation and busy() would keep skipping its checks.
        state.setFreshMirel(false);
        return {Outcome::sent, {}};
    }
    case ChatID::Kind::dm: {
        std::optional<DirectChat> direct = DirectChats::directChat(chat.value, store);
        // A group just made has no runs in the store yet, so the copy kept by startGroup() stands
        // in for it.
        if (!direct && GroupTurns::fresh().contains(chat.value)) direct = GroupTurns::fresh().value(chat.value);
        if (!direct) return refused(chat, QStringLiteral("This chat no longer exists."));
        // Two or more members make a group, whose answers are run by GroupTurns. No single run is
        // tracked here, so done is told at once, and a queued batch leaves the queue before this
        // returns.
        if (direct->members.size() >= 2) {
            state.queue().setSentAt(chat, Time::now());
            GroupTurns::send(text, *direct, png, file, store);
            if (done) done(true);  // the round has started
            return {Outcome::sent, {}};
        }
        std::optional<Run> run;
        std::optional<TeamContact> member;
        // At most one member is left at this point. The smaller of the two sizes keeps the index
        // inside both lists, and an empty list ends in the refusal below.
        for (qsizetype i = 0; i < std::min(direct->members.size(), direct->convs.size()) && !run; ++i) {
            run = newestWithSession(direct->convs[i].turns);
            member = direct->members[i];
        }
        if (!run)
            return refused(chat, QStringLiteral("This conversation has not started yet, so there is nothing to reply to."));
        // A seat may have no person; the run is then followed with the person left unset.
        const auto person = member ? People::shared().personFor(member->id) : std::nullopt;
        EngineArgs args = EngineContract::follow(run->id, text);
        args.person(person ? std::optional(person->id) : std::nullopt).model(RoleSettings::shared().model(QStringLiteral("agents")));
        handOver(args, png, context);
        state.queue().setSentAt(chat, Time::now());
        start(store, args, done, chat, state, text);
        return {Outcome::sent, {}};
    }
    case ChatID::Kind::meeting: {
        std::optional<Run> run;
        for (const Conversation& meeting : DirectChats::meetings(store))
            if (meeting.id == chat.value) {
                // The search ends at the matching meeting even when none of its runs has a
                // session; that case is refused like a meeting that is gone.
                run = newestWithSession(meeting.turns);
                break;
            }
        if (!run) return refused(chat, QStringLiteral("This meeting can no longer be answered."));
        EngineArgs args = EngineContract::follow(run->id, text);
        args.model(RoleSettings::shared().model(QStringLiteral("agents")));
        handOver(args, png, context);
        state.queue().setSentAt(chat, Time::now());
        start(store, args, done, chat, state, text);
        return {Outcome::sent, {}};
    }
    case ChatID::Kind::mission: {
        const std::optional<Agent> agent = store.views().agentNamed(chat.value);
        if (!agent) return refused(chat, QStringLiteral("This mission no longer exists."));
        // Set when the text mentions one of the mission's members; it adds that member's context
        // and later marks the run.
        const std::optional<QString> seat = MembersLinks::mention(text, *agent);
        const QList<Conversation> conversations = store.views().conversations(agent->name);
        const auto newest = conversations.isEmpty() ? std::nullopt : std::optional<Conversation>(conversations.first());
        // No channel is asked for, so a recent conversation is continued whatever channel it is
        // on.
        const std::optional<Run> run = continuing(newest, std::nullopt);
        QStringList pieces;
        // The mission's context goes only with a new run, the mentioned member's with each message
        // that names one, and the attached file's text comes last.
        if (!run) pieces << Contexts::missionContext(*agent, store);
        if (seat) pieces << Contexts::memberContext(*seat, *agent, store);
        pieces << context;
        const std::optional<QString> lead = agent->mission ? agent->mission->lead : std::nullopt;
        EngineArgs args = run ? EngineContract::follow(run->id, text) : EngineContract::run(agent->name, text);
        args.person(lead).model(RoleSettings::shared().model(QStringLiteral("agents")));
        // The kind is set on new runs only; a followed run is sent without it.
        if (!run) args.kind(QStringLiteral("chat"));
        handOver(args, png, pieces);
        state.queue().setSentAt(chat, Time::now());
        // Built now and captured by value, because the marker runs later, once the run id is
        // known.
        const QString folder = store.home() + QLatin1Char('/') + chat.value + QStringLiteral("/runs/");
        start(store, args, done, chat, state, text, [seat, folder](const QString& runID) {
            // Which member the message was for, so the thread can show it.
            if (seat) Files::writeInside(folder, folder + runID + QStringLiteral("/to"), (*seat + QLatin1Char('\n')).toUtf8());
        });
        return {Outcome::sent, {}};
    }
    }
    // Reached only by a kind that none of the cases handles, as each case returns.
    return refused(chat, QStringLiteral("This chat cannot take messages."));
}

// Text and attachment are emptied together, so the next message cannot carry the last one's
// attachment.
void clearComposer(const ChatID& chat, TeamChatState& state)
{
    state.setDraft(chat, QString());
    state.setAttachment(std::nullopt);
}

}  // namespace

std::optional<QString> unanswerable(const ChatID& chat, const AgentStore& store)
{
    // Only the assistant's chat can be held back here; the other kinds get none and are refused,
    // if need be, in dispatch().
    if (chat.kind != ChatID::Kind::mirel || store.views().chatAgent()) return std::nullopt;
    const QString persona = store.root() + QStringLiteral("/agents/chat/persona.md");
    return Mirel::name() + QStringLiteral(" cannot answer: its agent folder has no persona this program can read (")
           + persona + QStringLiteral(" is missing). Install the engine again, or put a persona.md there; "
                                      "your message waits here and goes once ")
           + Mirel::name() + QStringLiteral(" can answer.");
}

// Returns none when a new conversation should begin. The age is taken from the last turn, but the
// run returned may be an older one: if the last turn is still working, the search steps back to
// the newest finished run with a session.
std::optional<Run> continuing(const std::optional<Conversation>& conversation, const std::optional<QString>& channel)
{
    if (!conversation) return std::nullopt;
    if (channel && conversation->channel() != *channel) return std::nullopt;
    if (conversation->turns.isEmpty()) return std::nullopt;
    const std::optional<QDateTime> date = conversation->turns.last().date();
    if (!date) return std::nullopt;
    // 43200 seconds are 12 hours: a last turn 11 h 59 min old is continued, one exactly 12 hours
    // old is not.
    if (date->secsTo(Time::now()) >= 43200) return std::nullopt;
    const QList<Run>& runs = conversation->turns;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (hasSession(*it) && it->status != QLatin1String("working")) return *it;
    return std::nullopt;
}

SendResult enqueue(const QString& text, const ChatID& chat, const std::optional<TeamChatAttachment>& attachment,
                   TeamChatState& state, bool clearBox)
{
    // Text and attachment are stored as one entry, since flush() decides by the attachment which
    // entries may go out together.
    state.queue().enqueue(chat, {text, attachment});
    if (clearBox) clearComposer(chat, state);
    return {SendResult::Outcome::queued, {}};
}

// The checks run from the surest sign to the weakest: work shown by the store or a round, then a
// failed start, then the named run's status, and last a comparison of times. Their order matters,
// as each one returns before the next is asked.
bool busy(const ChatID& chat, const AgentStore& store, const TeamChatState& state)
{
    if (chat.kind == ChatID::Kind::dm) {
        if (const auto direct = DirectChats::directChat(chat.value, store); direct && direct->working()) return true;
        // Between two members' answers no run may be working, yet the round still owes answers, so
        // it is asked separately.
        if (GroupTurns::busy(chat.value)) return true;
    }
    // The next message opens a new conversation, so work in the old one does not hold it back.
    if (chat.kind == ChatID::Kind::mirel && state.freshMirel()) return false;
    const QList<Run> replies = Threads::runs(Threads::thread(chat, store));
    const std::optional<Run> last = replies.isEmpty() ? std::nullopt : std::optional<Run>(replies.last());
    if (last && last->status == QLatin1String("working")) return true;
    // The engine could not be started: nothing is on its way.
    if (state.queue().notStarted().contains(chat)) return false;
    const auto sent = state.queue().sentAt().constFind(chat);
    // Nothing has been sent in this chat, so no answer is due.
    if (sent == state.queue().sentAt().cend()) return false;
    const qint64 ms = sent->msecsTo(Time::now());
    // Past the window the chat counts as idle, so a run that never shows up cannot block it for
    // good.
    if (ms >= TeamChatQueue::sendWindowMs) return false;
    // The engine named the message's run: the chat follows that run's state, whatever
    // its id says of the time.
    if (const auto id = state.queue().sentRun().constFind(chat); id != state.queue().sentRun().cend()) {
        // If the named run is not among the replies yet, the loop finds nothing and the times
        // below decide.
        for (const Run& run : replies)
            if (run.id == *id) return run.status == QLatin1String("working");
    }
    // The one second of slack lets a run dated slightly before the send count as its answer. Sent
    // at 10:00:05, a newest reply from 10:00:03 means busy; one from 10:00:04 does not.
    const std::optional<QDateTime> date = last ? last->date() : std::nullopt;
    // No run for the new message yet: the newest reply started before it was sent.
    return !date || *date < sent->addSecs(-1);
}

// Setup is checked first and refuses, leaving the composer as it is; the two later checks queue
// the message instead. The empty callback given to dispatch() marks the message as typed, so a
// failed start puts its text back in the box.
SendResult send(const QString& text, const ChatID& chat, const std::optional<TeamChatAttachment>& attachment,
                AgentStore& store, TeamChatState& state, bool clearBox)
{
    if (!SetupGate::ready()) return refused(chat, QStringLiteral("Finish setting up first; your message is kept."));
    // Kept in the thread, where the note says why, rather than sent into a folder never read.
    if (unanswerable(chat, store)) {
        Log::line(QStringLiteral("team chat: ") + chat.key() + QStringLiteral(" kept: no agent folder to answer it"));
        return enqueue(text, chat, attachment, state, clearBox);
    }
    if (busy(chat, store, state)) return enqueue(text, chat, attachment, state, clearBox);
    const SendResult result = dispatch(text, chat, attachment, store, state, {});
    if (result.sent() && clearBox) clearComposer(chat, state);
    return result;
}

void flush(AgentStore& store, TeamChatState& state)
{
    // Returning early loses nothing: the messages stay queued for a later call.
    if (!TeamChat::windowMade() || !SetupGate::ready()) return;
    // A copy, because a group's batch leaves the queue during dispatch(), which would otherwise
    // change the hash while it is being walked.
    const QHash<ChatID, QList<TeamQueued>> queued = state.queue().queued();
    for (auto it = queued.begin(); it != queued.end(); ++it) {
        const ChatID chat = it.key();
        const QList<TeamQueued>& waiting = it.value();
        if (waiting.isEmpty() || unanswerable(chat, store) || busy(chat, store, state)) continue;
        // One run per attachment: texts join only while they carry the same one (or none).
        QStringList texts;
        std::optional<TeamChatAttachment> attachment;
        qsizetype taken = 0;
        for (const TeamQueued& message : waiting) {
            // A message without an attachment joins either way. Of four messages carrying none,
            // picture A, none and file B, the first three go out as one run with A, and the fourth
            // waits.
            if (message.attachment && attachment && *message.attachment != *attachment) break;
            if (message.attachment) attachment = message.attachment;
            texts << message.text;
            ++taken;
        }
        const QList<TeamQueued> batch = waiting.first(taken);
        QPointer<TeamChatState> guard = &state;
        // The messages leave the queue once their run has started, not before.
        const auto leave = [guard, chat, batch](bool started) {
            if (!started || !guard) return;
            QList<TeamQueued> now = guard->queue().queued().value(chat);
            // More may have been queued since the batch was taken. It is removed only if it still
            // stands at the front, so later messages stay and a changed queue is left untouched.
            if (now.size() >= batch.size() && now.first(batch.size()) == batch) {
                now.remove(0, batch.size());
                guard->queue().setQueued(chat, now);
            }
        };
        const SendResult result = dispatch(texts.join(QStringLiteral("\n\n")), chat, attachment, store, state, leave);
        Q_UNUSED(result)  // a refused batch stays queued and shows in the thread
    }
}

// Starting direct chats and groups, and deleting chats.
void startDM(const TeamContact& contact, const QString& text, AgentStore& store, TeamChatState& state)
{
    Q_UNUSED(state)
    const std::optional<Person> person = People::shared().personFor(contact.id);
    // A seat no person holds talks through the assistant's folder, with the seat's own context.
    const QString agent = person ? People::shared().home(*person) : QStringLiteral("chat");
    // A direct chat opens with a new run, never a followed one, and its kind is dm from the start.
    EngineArgs args = EngineContract::run(agent, text);
    args.person(person ? std::optional(person->id) : std::nullopt)
        .model(RoleSettings::shared().model(QStringLiteral("agents")))
        .kind(QStringLiteral("dm"))
        .context(HandedFiles::context(Contexts::dmContext(contact, store, {})));
    const QString runs = store.home() + QLatin1Char('/') + agent + QStringLiteral("/runs/");
    store.launcher().vesk(args, [&store, runs, id = contact.id](const std::optional<QString>& runID) {
        // Without a run id there is nothing to mark or open, and the chat is not created.
        if (!runID) return;
        // The marker names the contact; without it the run is no direct chat.
        Files::writeInside(runs, runs + *runID + QStringLiteral("/dm"), (id + QLatin1Char('\n')).toUtf8());
        // The order counts: the marker is on disk first, then the index forgets the run, so the
        // refresh reads it anew as a direct chat before it is opened under the run's id.
        store.runIndex().drop(runs + *runID);
        store.refresh();
        TeamChat::state().open(ChatID::dm(*runID));
    });
}

void startGroup(const QList<TeamContact>& members, const QString& text, AgentStore& store, TeamChatState& state)
{
    Q_UNUSED(state)
    const QString id = QStringLiteral("group-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    QStringList ids;
    DirectChat chat;
    chat.id = id;
    chat.members = members;
    for (const TeamContact& member : members) {
        ids << member.id;
        // One empty conversation per member, in the same order, so that members and convs match by
        // index before any real run exists.
        chat.convs.append(Conversation{QStringLiteral("pending-") + id + QLatin1Char('-') + member.id, {}});
    }
    // The roster and the fresh entry come before the send, so the group can already be looked up
    // when its first round starts.
    GroupRoster::saveRoster(id, ids);
    GroupTurns::fresh().insert(id, chat);
    GroupTurns::send(text, chat, std::nullopt, std::nullopt, store);
}

void confirmDelete(const ChatID& chat, const QString& title, AgentStore& store, TeamChatState& state)
{
    // The assistant's chat cannot be deleted, so not even the question is shown.
    if (chat.kind == ChatID::Kind::mirel) return;
    QString informative;
    switch (chat.kind) {
    case ChatID::Kind::mission:
        informative = QStringLiteral("The mission stops running and its chat goes to Recently Deleted, where you can "
                                     "restore it from Teamwork.");
        break;
    case ChatID::Kind::meeting:
        informative = QStringLiteral("The meeting's notes and replies move to the Trash. The file manager can put them back.");
        break;
    default:
        informative = QStringLiteral("The conversation moves to the Trash. The file manager can put it back.");
    }
    const int answer = Alerts::shared().show({QStringLiteral("Delete “") + title + QStringLiteral("”?"), informative,
                                              {QStringLiteral("Delete"), QStringLiteral("Cancel")}});
    // 0 is the first button, Delete; any other answer leaves everything as it was.
    if (answer != 0) return;

    switch (chat.kind) {
    case ChatID::Kind::mission:
        // The chat is looked up only after the question is answered, so one that has gone by then
        // is simply skipped.
        if (const auto agent = store.views().agentNamed(chat.value)) store.recentlyDeleted().trash(*agent);
        break;
    case ChatID::Kind::meeting:
        for (const Conversation& meeting : DirectChats::meetings(store))
            if (meeting.id == chat.value) {
                store.operations().deleteConversation(meeting);
                break;
            }
        break;
    case ChatID::Kind::dm:
        // A group has one conversation per member, and each of them is deleted.
        if (const auto direct = DirectChats::directChat(chat.value, store))
            for (const Conversation& conversation : direct->convs) store.operations().deleteConversation(conversation);
        break;
    case ChatID::Kind::mirel:
        break;
    }

    // Forgotten even when there was nothing left to delete.
    if (state.selected() == chat) {
        // Only the chat on screen resets the selection and pane; deleting another one leaves the
        // view alone.
        state.setSelected(std::nullopt);
        state.setPane(TeamChatState::Pane::thread);
    }
    // Each list is copied, changed and set back. Removing a key that is absent does nothing, so no
    // check is needed first.
    QStringList pins = state.look().pins();
    pins.removeAll(chat.key());
    state.look().setPins(pins);
    QSet<QString> muted = state.look().muted();
    muted.remove(chat.key());
    state.look().setMuted(muted);
    QSet<QString> archived = state.look().archivedChats();
    archived.remove(chat.key());
    state.look().setArchivedChats(archived);
}

}  // namespace TeamChatSend
