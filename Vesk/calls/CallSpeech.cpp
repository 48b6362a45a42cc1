// The greeting, the streamed replies and the end of their speech.
#include "calls/AgentCall.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "base/Log.h"
#include "base/Time.h"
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

// An en dash stands for a moment that was not reached, so the log line keeps its shape; 1234 ms
// reads "1.2 s".
QString seconds(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    if (!from || !to) return QString(QChar(0x2013));
    return QString::asprintf("%.1f s", secondsBetween(*from, *to));
}

}  // namespace

// Puts the greeting together locally and speaks it straight through the voice, without waiting for
// an engine's reply. In a group the member with the id "mirel" hosts, or the first member when
// there is none, and the host's name and voice are set before anything is said.
void AgentCall::greet()
{
    if (!m_chat) return;
    const QString salutation = CallRules::salutation(m_random(2) == 1, UserAccount::shared().fullName());
    // The index must stay within the list, so the 5 here and the number of questions in
    // openingQuestions change together.
    const QString question = CallRules::openingQuestions(Time::now().time().hour()).at(m_random(5));
    QString introduction;
    if (m_group) {
        const QList<TeamContact>& members = m_group->members;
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
            m_speaker = members.at(host).name;
            m_voice.setCallVoice(voice(members.at(host), *m_group));
        }
    } else if (m_chat->kind != ChatID::Kind::mirel) {
        introduction = CallRules::introduction(m_name);
    }
    const QString greeting = CallRules::greeting(salutation, introduction, question);
    // Without a microphone the greeting stops here, before a session is opened, the phase changes
    // or any text is published.
    if (!openMic()) return;
    openSession();
    m_greeted = greeting;
    m_said = greeting;
    setPhase(Phase::speaking);
    publish();
    Log::line(QStringLiteral("call: greeting: ") + greeting);
    m_voice.beginSpeaking(QStringLiteral("call-greet"));
    m_voice.appendSpeech(greeting);
    m_voice.endSpeaking();
    // Must match the id given to beginSpeaking without its "call-" prefix, since speechTick puts
    // the prefix back to see whether the greeting is still playing.
    watchSpeech(QStringLiteral("greet"));
    if (Defaults::shared().get(CallSettings::bargeIn)) listenForBargeIn();
}

// A voice set for the person wins; otherwise the member's place in the group picks one from the
// kept voices, so the same member gets the same voice as long as the group's order, the list and
// the voice in use stay the same.
std::optional<QString> AgentCall::voice(const TeamContact& member, const GroupCall& group) const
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

// Only the first sound after a clock starts is recorded; later calls return at once, so the
// measured delay is not overwritten.
void AgentCall::sounded()
{
    if (!m_clock || m_clock->firstSound) return;
    const QDateTime now = Time::now();
    m_clock->firstSound = now;
    if (m_timing) {
        m_timing->firstSound = secondsBetween(m_clock->lastSound, now);
        publish();
    }
}

// In a one-to-one call every turn is current. In a group, a turn belongs to the current speaker
// when a run folder of that name exists in the speaker's home, which sorts out late output from a
// member who no longer has the floor.
bool AgentCall::isCurrent(const QString& turn) const
{
    if (!m_group) return true;
    if (!m_group->current || !m_group->homes.contains(*m_group->current)) return false;
    // The turn becomes one folder name in the path below: an empty one would name the runs folder
    // itself, and a slash or leading dot could lead to another place.
    if (turn.isEmpty() || turn.contains(QLatin1Char('/')) || turn.startsWith(QLatin1Char('.'))) return false;
    return QDir(m_store.home() + QLatin1Char('/') + m_group->homes.value(*m_group->current) + QStringLiteral("/runs/")
                + turn)
        .exists();
}

// Takes one streamed sentence: checks that the turn is current, strips the markers, then adds it
// to the shown text and to the speech. The first one that has words moves the call from thinking
// to speaking.
void AgentCall::spoke(const QString& sentence, const QString& turn)
{
    if (!m_chat || !isCurrent(turn)) return;
    // Each phrase starts the limit afresh, so it measures silence from the engine and not the
    // length of the whole answer. A pass counts as a sign of life too.
    if (m_phase == Phase::thinking || m_phase == Phase::speaking) armTurnLimit();
    QString phrase = CallRules::trimHorizontal(sentence);
    // The pass is looked for in a lower-cased copy; the phrase keeps its case,
    // so the end-of-call marker is still found in it.
    if (CallRules::passes(phrase)) return;
    if (CallRules::takeEndMark(phrase)) {
        m_hangUp = true;
        // A marker on its own leaves nothing to say; the hang-up is remembered and carried out
        // once the turn finishes.
        if (phrase.isEmpty()) return;
    }
    if (m_phase == Phase::thinking) {
        setPhase(Phase::speaking);
        if (m_clock) {
            const QDateTime now = Time::now();
            m_clock->firstWord = now;
            if (m_timing) m_timing->firstWord = secondsBetween(m_clock->lastSound, now);
        }
        m_voice.beginSpeaking(QStringLiteral("call-") + turn);
    }
    // The screen and the voice get different texts: "{Dava|ee-VAHN}" is shown as "Dava", while
    // appendSpeech gets the phrase with its mark.
    QString shown = phrase;
    if (shown.contains(QLatin1Char('|')) && shown.contains(QLatin1Char('{')))
        shown.replace(Pronounce::mark(), QStringLiteral("\\1"));
    if (!m_said.isEmpty()) m_said += QLatin1Char(' ');
    m_said += shown;
    publish();
    m_voice.appendSpeech(phrase);
}

// The engine is done, but the voice may not be. If nothing was spoken, the call ends or moves on
// here; otherwise the speech is closed and speechTick does that once it has played out.
void AgentCall::finished(const QString& turn, const std::optional<QString>& sessionID, bool ok)
{
    Q_UNUSED(sessionID);
    if (!isCurrent(turn)) {
        Log::line(QStringLiteral("call: ignored a late finish (") + turn + QLatin1Char(')'));
        return;
    }
    m_turnLimit.reset();
    groupFinished(turn);
    m_store.refresh();
    // Run ids are start times, so two agents may share one: look in the speaker's home.
    const QString home = m_group && m_group->current ? m_group->homes.value(*m_group->current) : m_callHome;
    const QList<Run> runs = m_store.runs().value(home);
    const auto found = std::find_if(runs.cbegin(), runs.cend(), [&](const Run& r) { return r.id == turn; });
    if (found != runs.cend()) m_store.operations().markSeen({*found});
    if (!m_chat || m_phase == Phase::listening) return;
    if (m_phase == Phase::thinking) {
        if (!ok) Log::line(QStringLiteral("call: the turn failed"));
        if (m_hangUp)
            end();
        else if (!groupNext())
            listen(false);
        return;
    }
    m_voice.endSpeaking();
    watchSpeech(turn);
}

void AgentCall::watchSpeech(const QString& turn)
{
    m_doneTimer = m_schedule(speechPollMs, [this, turn] { speechTick(turn); });
}

// Polls until the voice no longer reports this turn's id, asking for a new tick each time. The
// hang-up is looked at before the next speaker or listening, so a goodbye is heard in full and
// nobody takes the floor after it.
void AgentCall::speechTick(const QString& turn)
{
    if (m_voice.speakingID() == QStringLiteral("call-") + turn) {
        watchSpeech(turn);
        return;
    }
    m_doneTimer.reset();
    if (!m_chat || m_phase != Phase::speaking) return;
    if (m_hangUp) {
        Log::line(QStringLiteral("call: ") + m_name + QStringLiteral(" said goodbye"));
        end();
        return;
    }
    if (m_clock) {
        const QDateTime now = Time::now();
        if (m_timing) m_timing->done = secondsBetween(m_clock->lastSound, now);
        Log::line(QStringLiteral("call: turn ") + QString::number(m_turns) + QStringLiteral(": first word ")
                  + seconds(m_clock->lastSound, m_clock->firstWord) + QStringLiteral(", first sound ")
                  + seconds(m_clock->lastSound, m_clock->firstSound) + QStringLiteral(", done ")
                  + seconds(m_clock->lastSound, now) + QStringLiteral(" after your last sound"));
        publish();
    }
    if (!groupNext()) listen(false);
}

void AgentCall::armTurnLimit()
{
    m_turnLimit = m_schedule(turnLimitMs, [this] { turnTimedOut(); });
}

void AgentCall::turnTimedOut()
{
    m_turnLimit.reset();
    if (!m_chat || (m_phase != Phase::thinking && m_phase != Phase::speaking)) return;
    // An engine silent this long has lost the turn: mute whatever it still sends
    // and give the floor back, so the call never thinks for ever.
    Log::line(QStringLiteral("call: the turn failed"));
    std::shared_ptr<LiveSession> session = m_session;
    // In a group the silent engine is the current member's, so that session is interrupted in
    // place of the call's own.
    if (m_group && m_group->current) session = m_group->sessions.value(*m_group->current);
    if (session) session->interrupt(QString());
    // Stops the polling as well, or a later speechTick could pass the floor on a second time.
    m_doneTimer.reset();
    m_voice.stop();
    if (m_hangUp) {
        end();
        return;
    }
    if (!groupNext()) listen(false);
}
