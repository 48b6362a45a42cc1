/*
 * Runs the rounds of a group call, in which members answer the user one after another. turn()
 * queues the members picked for the user's words, next() gives the floor to the first in the queue
 * and sends them the text, and finished() marks the stored run and may queue a member whom the
 * reply addresses. When the queue runs dry, next() offers the floor to those who have not spoken,
 * then closes the round. All of this lives in m_state.group, and finished() takes the speaker from
 * its current field, so it has to run before next() moves on.
 */
#include "calls/CallGroupRounds.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/People.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Log.h"
#include "calls/CallListening.h"
#include "calls/CallReplies.h"
#include "calls/CallSettings.h"
#include "calls/CallTexts.h"
#include "platform/Defaults.h"
#include "platform/SpeechRecognizer.h"
#include "teamchat/chats/DirectChat.h"
#include "teamchat/sending/Contexts.h"
#include "teamchat/sending/GroupPick.h"
#include "teamchat/sending/GroupTurns.h"
#include "voice/LiveSession.h"
#include "voice/Voice.h"

#include <QDir>
#include <QUuid>

CallGroupRounds::CallGroupRounds(Call& call, AgentCallState& state, CallListening& listening, CallReplies& replies,
                                 AgentStore& store, Voice& voice, LiveSessionDelegate& delegate)
    : m_call(call), m_state(state), m_listening(listening), m_replies(replies), m_store(store), m_voice(voice),
      m_delegate(delegate)
{
}

void CallGroupRounds::turn(const QString& text)
{
    const auto chat = m_state.group ? GroupTurns::chat(m_state.group->gid, m_store) : std::nullopt;
    // Without a group, or with one no longer in the store, the call goes back to listening and no
    // round starts.
    if (!chat) {
        m_listening.listen(false);
        return;
    }
    // Works on a copy and resets only what belongs to a round. Sessions, homes and the fresh marks
    // carry over, so members keep their engine session for the whole call.
    GroupCall g = *m_state.group;
    g.members = chat->members;
    g.text = text;
    g.round = QStringLiteral("round-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    g.handoffs = 0;
    g.spoke.clear();
    g.offered.clear();
    g.offering.reset();
    g.inRound = true;
    g.queue.clear();
    // The order of the pick is the order of the answers. If nobody is picked, next() goes straight
    // to the offers.
    for (const TeamContact& m : GroupPick::pick(text, *chat, m_store)) g.queue << m.id;
    Log::line(QStringLiteral("call: group ") + g.gid + QStringLiteral(": ") + g.queue.join(QStringLiteral(", "))
              + QStringLiteral(" to answer"));
    m_state.group = std::move(g);
    next();
}

bool CallGroupRounds::next()
{
    if (!m_state.chat || !m_state.group) return false;
    GroupCall& g = *m_state.group;
    // Offers go out one at a time, and the offered set keeps a member from getting a second one in
    // the round. With members A, B and C and only B picked, B answers first, then A and C are each
    // asked whether they have something to add.
    if (g.queue.isEmpty() && g.inRound) {
        for (const TeamContact& m : std::as_const(g.members))
            if (!g.spoke.contains(m.id) && !g.offered.contains(m.id)) {
                g.offered.insert(m.id);
                g.offering = m.id;
                g.queue = {m.id};
                break;
            }
    }
    const auto chat = g.queue.isEmpty() ? std::nullopt : GroupTurns::chat(g.gid, m_store);
    // An empty queue closes the round; so does a group deleted while members
    // were still queued: nobody is left to ask, and the user has the floor.
    if (!chat) {
        g.queue.clear();
        g.current.reset();
        g.inRound = false;
        m_state.speaker.reset();
        m_call.publish();
        return false;
    }
    const QString id = g.queue.takeFirst();
    qsizetype i = -1;
    for (qsizetype k = 0; k < chat->members.size(); ++k)
        if (chat->members.at(k).id == id) {
            i = k;
            break;
        }
    // A queued member who has since left the group is passed over. The recursion ends because each
    // call takes one id off the queue and offers are not repeated.
    if (i < 0) return next();
    const TeamContact m = chat->members.at(i);
    g.current = m.id;
    m_state.speaker = m.name;
    // Set before the text is sent, so the answer is spoken in this member's voice.
    m_voice.setCallVoice(m_replies.voice(m, g));

    // A session is opened at a member's first turn in the call and reused afterwards.
    if (!g.sessions.contains(m.id)) {
        const QList<Run> runs = i < chat->convs.size() ? chat->convs.at(i).turns : QList<Run>{};
        const auto person = People::shared().personFor(m.id);
        QString home;
        // Takes the folder two levels above the run, so ".../chat/runs/r1" gives "chat".
        // finished() builds the run's path from the same layout.
        if (!runs.isEmpty())
            home = runs.first().dir().section(QLatin1Char('/'), -3, -3);
        else
            home = person ? People::shared().home(*person) : QStringLiteral("chat");
        std::optional<QString> resume;
        // Searches from the last run back and stops at the first that has a session id at all. If
        // that id is empty, nothing is resumed, even when an older run has a usable one.
        for (auto it = runs.crbegin(); it != runs.crend(); ++it)
            if (it->sessionID) {
                if (!it->sessionID->isEmpty()) resume = it->sessionID;
                break;
            }
        // Remembered so that finished() can tie the first run of a new conversation to the group
        // and the member.
        if (!resume) g.fresh.insert(m.id);
        g.homes.insert(m.id, home);
        QStringList others;
        for (const TeamContact& o : chat->members)
            if (o.id != m.id) others << o.name;
        LiveSession::Setup setup;
        setup.kind = QStringLiteral("dm");
        setup.prompt = Contexts::dmContext(m, m_store, chat->members) + QStringLiteral("\n\n---\n\n")
                       + CallTexts::groupPrompt(m.name, others);
        setup.model = m_state.model;
        setup.effort = RoleSettings::shared().effort(QStringLiteral("voice")).value_or(QStringLiteral("low"));
        setup.resume = resume;
        setup.fillers = true;
        if (person) setup.person = person->id;
        setup.home = home;
        auto session = LiveSession::start(setup, &m_delegate);
        session->setFirstPhrase(true);
        g.sessions.insert(m.id, session);
    }
    m_call.setPhase(Phase::thinking);
    m_state.said.clear();
    m_call.publish();

    // The notes for this turn are joined in this order. The greeting and the member's cut note are
    // removed as they are read, so each is passed on once.
    QStringList parts;
    if (m_state.greeted) parts << CallTexts::groupOpeningNote(*m_state.greeted);
    m_state.greeted.reset();
    if (const QString cut = m_state.cutNotes.take(m.id); !cut.isEmpty()) parts << cut;
    if (const auto frameNote = m_call.frameNote()) parts << *frameNote;
    if (const auto news = Contexts::groupNews(*chat, i, g.round)) parts << *news;
    // The offering field is still set only when this turn is an offer to this very member.
    parts << (g.offering == m.id ? CallTexts::offerNote() : CallTexts::turnNote());
    if (const auto session = g.sessions.value(m.id)) {
        // The picture may arrive after this method has returned, so the text, note and kind are
        // captured now and the pointer is checked before use.
        QPointer<CallGroupRounds> self = this;
        m_call.frame([self, session, text = g.text, note = parts.join(QStringLiteral("\n\n")),
                      kind = m_call.frameKind()](const std::optional<QString>& file) {
            if (!self || !self->m_state.chat) return;  // the call ended while the picture was taken
            session->send(text, QStringLiteral("en"), SpeechRecognizer::name(), note, file, kind);
        });
        // Armed without waiting for the picture, so the time a capture takes counts towards the
        // limit.
        m_replies.armTurnLimit();
    }
    if (Defaults::shared().get(CallSettings::bargeIn)) m_listening.listenForBargeIn();
    return true;
}

void CallGroupRounds::finished(const QString& run)
{
    if (!m_state.group || !m_state.group->current || !m_state.group->homes.contains(*m_state.group->current)) return;
    GroupCall& g = *m_state.group;
    const QString current = *g.current;
    const QString root = m_store.home();
    const QString dir = root + QLatin1Char('/') + g.homes.value(current) + QStringLiteral("/runs/") + run;
    // An empty run would point at the runs folder itself. Nothing is marked unless the folder
    // exists and resolves to a place inside the store.
    if (run.isEmpty() || !Files::resolvesInside(root, dir) || !QDir(dir).exists()) return;
    auto mark = [&](const QString& file, const QByteArray& bytes) {
        Files::writeInside(root, dir + QLatin1Char('/') + file, bytes);
    };
    mark(QStringLiteral("round"), (g.round + QLatin1Char('\n')).toUtf8());
    // remove() succeeds only once per member, so only the first recorded run of a conversation
    // that was not resumed gets these two files.
    if (g.fresh.remove(current)) {
        mark(QStringLiteral("group"), (g.gid + QLatin1Char('\n')).toUtf8());
        mark(QStringLiteral("dm"), (current + QLatin1Char('\n')).toUtf8());
    }
    // Lower case lets the pass mark and the names match however they were written. A missing
    // result reads as an empty reply.
    const QString reply = QString::fromUtf8(Files::read(dir + QStringLiteral("/result.md")).value_or(QByteArray())).toLower();
    // Counts a pass as having spoken too, so next() does not offer this member the floor again.
    g.spoke.insert(current);
    if (g.offering && *g.offering == current) {
        g.offering.reset();
        // A pass counts only as the answer to an offer; in an ordinary turn the same words are
        // left alone.
        if (reply.trimmed().startsWith(QStringLiteral("[pass]"))) {
            mark(QStringLiteral("seen"), {});
            mark(QStringLiteral("pass"), {});
            Log::line(QStringLiteral("call: ") + current + QStringLiteral(" passed"));
        }
    }
    // A round allows two handoffs, as the counter is checked at 0 and 1. Each reply can bring in
    // one member, the first in group order whom it addresses, even one who has already spoken.
    // That member goes to the front: with C waiting, a reply that addresses B makes the queue B,
    // C.
    if (g.handoffs <= 1) {
        for (const TeamContact& m : std::as_const(g.members)) {
            // Skips the speaker and those already waiting, so no one stands in the queue twice.
            if (m.id == current || g.queue.contains(m.id)) continue;
            const QStringList names = GroupPick::names(m);
            const bool named = std::any_of(names.cbegin(), names.cend(),
                                           [&](const QString& n) { return CallRules::addresses(reply, n.toLower()); });
            if (named) {
                g.queue.prepend(m.id);
                ++g.handoffs;
                break;
            }
        }
    }
}
