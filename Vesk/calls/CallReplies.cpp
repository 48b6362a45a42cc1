/*
 * Speaks the greeting and the engine's answers, and decides when the floor goes back to the user.
 * `spoke` takes sentences as they stream in, and the first one to be voiced moves the call from
 * thinking to speaking. `finished` closes the speech and starts a poll, and `speechTick` goes on
 * once the voice is done: to the next group member, to listening, or to the end of the call if
 * `hangUp` was set. A turn limit, restarted as sentences arrive, covers an engine that stops
 * sending. Its timers live in the shared state, where a cut-in clears them.
 */
#include "calls/CallReplies.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "base/Log.h"
#include "base/Time.h"
#include "calls/CallListening.h"
#include "calls/CallSettings.h"
#include "platform/Defaults.h"
#include "platform/UserAccount.h"
#include "voice/Kokoro.h"
#include "voice/LiveSession.h"
#include "voice/Pronounce.h"
#include "voice/Voice.h"

#include <QDir>

namespace {

double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

// A moment that was not reached is shown as an en dash; 1500 ms is shown as "1.5 s".
QString seconds(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    if (!from || !to) return QString(QChar(0x2013));
    return QString::asprintf("%.1f s", secondsBetween(*from, *to));
}

}  // namespace

CallReplies::CallReplies(Call& call, AgentCallState& state, CallListening& listening, AgentStore& store, Voice& voice,
                         const Later::Schedule& schedule, const std::function<int(int n)>& random)
    : m_call(call), m_state(state), m_listening(listening), m_store(store), m_voice(voice), m_schedule(schedule),
      m_random(random)
{
}

// The greeting is spoken without asking the engine. It is kept in `greeted`, so that the engine
// can be told of it with the user's first turn, and in `said`, so that its echo is not taken for a
// cut-in.
void CallReplies::greet()
{
    if (!m_state.chat) return;
    const QString salutation = CallRules::salutation(m_random(2) == 1, UserAccount::shared().fullName());
    // The index runs from 0 to 4, so the list must hold at least five questions for any hour.
    const QString question = CallRules::openingQuestions(Time::now().time().hour()).at(m_random(5));
    QString introduction;
    if (m_state.group) {
        const QList<TeamContact>& members = m_state.group->members;
        // The first member hosts unless the assistant is in the group, in which case it does.
        qsizetype host = 0;
        for (qsizetype i = 0; i < members.size(); ++i)
            if (members.at(i).id == QStringLiteral("mirel")) {
                host = i;
                break;
            }
        if (!members.isEmpty()) {
            QStringList others;
            for (const TeamContact& m : members)
                if (m.id != members.at(host).id) others << m.name;
            introduction = CallRules::groupIntroduction(members.at(host).name, others);
            m_state.speaker = members.at(host).name;
            m_voice.setCallVoice(voice(members.at(host), *m_state.group));
        }
    } else if (m_state.chat->kind != ChatID::Kind::mirel) {
        introduction = CallRules::introduction(m_state.name);
    }
    const QString greeting = CallRules::greeting(salutation, introduction, question);
    // Nothing is said and no session opens unless the microphone works; `openMic` has already
    // failed the call by then.
    if (!m_listening.openMic()) return;
    m_call.openSession();
    m_state.greeted = greeting;
    m_state.said = greeting;
    m_call.setPhase(Phase::speaking);
    m_call.publish();
    Log::line(QStringLiteral("call: greeting: ") + greeting);
    // The id is "call-" plus the name given to `watchSpeech` below; the poll compares the two, so
    // they must stay in step.
    m_voice.beginSpeaking(QStringLiteral("call-greet"));
    m_voice.appendSpeech(greeting);
    m_voice.endSpeaking();
    watchSpeech(QStringLiteral("greet"));
    if (Defaults::shared().get(CallSettings::bargeIn)) m_listening.listenForBargeIn();
}

// A voice set for the person wins. Otherwise the choice rotates with the member's position in the
// group, so reordering the members can change their voices.
std::optional<QString> CallReplies::voice(const TeamContact& member, const GroupCall& group) const
{
    if (member.id == QStringLiteral("mirel")) return std::nullopt;
    if (const auto person = People::shared().personFor(member.id); person && person->voice) return person->voice;
    QStringList voices;
    for (const auto& [id, label] : Kokoro::keep()) voices << id;
    int position = 0;
    for (qsizetype i = 0; i < group.members.size(); ++i)
        if (group.members.at(i).id == member.id) {
            position = int(i);
            break;
        }
    return CallRules::rotatedVoice(voices, m_voice.kokoroVoice().value_or(QStringLiteral("af_heart")), position);
}

// Only the first sound after a turn's end counts; later ones find `firstSound` set. Without a
// clock there is no turn to measure.
void CallReplies::sounded()
{
    if (!m_state.clock || m_state.clock->firstSound) return;
    const QDateTime now = Time::now();
    m_state.clock->firstSound = now;
    if (m_state.timing) {
        m_state.timing->firstSound = secondsBetween(m_state.clock->lastSound, now);
        m_call.publish();
    }
}

// In a group, a turn belongs to the current speaker if its run folder exists in that member's
// home. A one-to-one call accepts any turn.
bool CallReplies::isCurrent(const QString& turn) const
{
    if (!m_state.group) return true;
    if (!m_state.group->current || !m_state.group->homes.contains(*m_state.group->current)) return false;
    // The id becomes part of a path. An empty one would name the runs folder itself, which may
    // well exist, and a slash or leading dot could point outside it.
    if (turn.isEmpty() || turn.contains(QLatin1Char('/')) || turn.startsWith(QLatin1Char('.'))) return false;
    return QDir(m_store.home() + QLatin1Char('/') + m_state.group->homes.value(*m_state.group->current) + QStringLiteral("/runs/")
                + turn)
        .exists();
}

void CallReplies::spoke(const QString& sentence, const QString& turn)
{
    if (!m_state.chat || !isCurrent(turn)) return;
    // Restarted before the sentence is examined, so even a pass or a bare end marker shows that
    // the engine is alive. A long answer is not cut off as long as its sentences keep coming.
    if (m_state.phase == Phase::thinking || m_state.phase == Phase::speaking) armTurnLimit();
    QString phrase = CallRules::trimHorizontal(sentence);
    // The pass is looked for in a lower-cased copy; the phrase keeps its case,
    // so the end-of-call marker is still found in it.
    if (CallRules::passes(phrase)) return;
    // The marker is taken out of the phrase, and the hang-up waits until the remaining words have
    // been played. A sentence that was nothing but the marker leaves nothing to speak.
    if (CallRules::takeEndMark(phrase)) {
        m_state.hangUp = true;
        if (phrase.isEmpty()) return;
    }
    // Passes and bare markers return above, so a turn made up of those stays in thinking, which
    // `finished` relies on.
    if (m_state.phase == Phase::thinking) {
        m_call.setPhase(Phase::speaking);
        if (m_state.clock) {
            const QDateTime now = Time::now();
            m_state.clock->firstWord = now;
            if (m_state.timing) m_state.timing->firstWord = secondsBetween(m_state.clock->lastSound, now);
        }
        m_voice.beginSpeaking(QStringLiteral("call-") + turn);
    }
    // The voice gets the phrase with its pronunciation marks, while the shown text keeps just the
    // captured part of each. `said` is built from the shown text, and both the echo check and the
    // trimming after a cut-in use it.
    QString shown = phrase;
    if (shown.contains(QLatin1Char('|')) && shown.contains(QLatin1Char('{')))
        shown.replace(Pronounce::mark(), QStringLiteral("\\1"));
    if (!m_state.said.isEmpty()) m_state.said += QLatin1Char(' ');
    m_state.said += shown;
    m_call.publish();
    m_voice.appendSpeech(phrase);
}

void CallReplies::finished(const QString& turn, bool ok)
{
    // After a hand-over or a cut-in, an earlier member's turn may still report its end; acting on
    // it would move the round on too soon.
    if (!isCurrent(turn)) {
        Log::line(QStringLiteral("call: ignored a late finish (") + turn + QLatin1Char(')'));
        return;
    }
    m_state.turnLimit.reset();
    m_call.groupFinished(turn);
    m_store.refresh();
    // Run ids are start times, so two agents may share one: look in the speaker's home.
    const QString home = m_state.group && m_state.group->current ? m_state.group->homes.value(*m_state.group->current) : m_state.callHome;
    const QList<Run> runs = m_store.runs().value(home);
    const auto found = std::find_if(runs.cbegin(), runs.cend(), [&](const Run& r) { return r.id == turn; });
    if (found != runs.cend()) m_store.operations().markSeen({*found});
    // The run is marked as seen even when the user already has the floor, but nothing more is done
    // then, as listening is under way.
    if (!m_state.chat || m_state.phase == Phase::listening) return;
    // Still thinking means that nothing was voiced, so there is no speech to wait for. `ok`
    // affects only the log: a failed turn moves on just like a pass.
    if (m_state.phase == Phase::thinking) {
        if (!ok) Log::line(QStringLiteral("call: the turn failed"));
        if (m_state.hangUp)
            m_call.end();
        else if (!m_call.groupNext())
            m_listening.listen(false);
        return;
    }
    // The text is complete, but the voice may still be playing it, so the floor changes hands only
    // when the poll sees it end.
    m_voice.endSpeaking();
    watchSpeech(turn);
}

// Storing the new timer replaces the old one, so one watch runs at a time. The end of speech is
// noticed up to about 200 ms late.
void CallReplies::watchSpeech(const QString& turn)
{
    m_state.doneTimer = m_schedule(speechPollMs, [this, turn] { speechTick(turn); });
}

void CallReplies::speechTick(const QString& turn)
{
    if (m_voice.speakingID() == QStringLiteral("call-") + turn) {
        watchSpeech(turn);
        return;
    }
    m_state.doneTimer.reset();
    // The phase may have changed since the poll was set; the floor is then no longer this answer's
    // to give.
    if (!m_state.chat || m_state.phase != Phase::speaking) return;
    if (m_state.hangUp) {
        Log::line(QStringLiteral("call: ") + m_state.name + QStringLiteral(" said goodbye"));
        m_call.end();
        return;
    }
    if (m_state.clock) {
        const QDateTime now = Time::now();
        if (m_state.timing) m_state.timing->done = secondsBetween(m_state.clock->lastSound, now);
        Log::line(QStringLiteral("call: turn ") + QString::number(m_state.turns) + QStringLiteral(": first word ")
                  + seconds(m_state.clock->lastSound, m_state.clock->firstWord) + QStringLiteral(", first sound ")
                  + seconds(m_state.clock->lastSound, m_state.clock->firstSound) + QStringLiteral(", done ")
                  + seconds(m_state.clock->lastSound, now) + QStringLiteral(" after your last sound"));
        m_call.publish();
    }
    // `groupNext` returns true when another member has been asked, and the microphone then waits
    // for that answer. Otherwise the user's turn begins.
    if (!m_call.groupNext()) m_listening.listen(false);
}

// Replacing the timer starts the full 120 s again, so the limit measures silence, not the length
// of the answer.
void CallReplies::armTurnLimit()
{
    m_state.turnLimit = m_schedule(turnLimitMs, [this] { turnTimedOut(); });
}

void CallReplies::turnTimedOut()
{
    m_state.turnLimit.reset();
    if (!m_state.chat || (m_state.phase != Phase::thinking && m_state.phase != Phase::speaking)) return;
    // An engine silent this long has lost the turn: mute whatever it still sends
    // and give the floor back, so the call never thinks for ever.
    Log::line(QStringLiteral("call: the turn failed"));
    std::shared_ptr<LiveSession> session = m_state.session;
    // In a group the silent engine is the current member's, so its session is interrupted instead
    // of the one-to-one session.
    if (m_state.group && m_state.group->current) session = m_state.group->sessions.value(*m_state.group->current);
    if (session) session->interrupt(QString());
    // Without this, the watch could find the voice stopped and move the round on a second time.
    m_state.doneTimer.reset();
    m_voice.stop();
    // The goodbye marker may have arrived before the engine fell silent, and it still ends the
    // call.
    if (m_state.hangUp) {
        m_call.end();
        return;
    }
    if (!m_call.groupNext()) m_listening.listen(false);
}
