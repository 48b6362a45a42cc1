/*
 * Turns microphone audio into finished user turns and lets the user cut in on an answer. The tap
 * feeds chunks to whichever recognition `m_ears` holds, and their levels are queued to the main
 * thread, where a repeating tick weighs quiet against recognised words. A turn runs from `listen`
 * through `results` and `tick` to `endTurn`, which passes the text on and may start a second
 * recognition that lasts through the answer. `bargeIn` leads from there back to `listen(true)`.
 * Starting a recognition or ending a turn raises `m_state.generation`, so results that carry an
 * older number are dropped.
 */
#include "calls/CallListening.h"

#include "app/Mirel.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Time.h"
#include "calls/CallSettings.h"
#include "calls/CallTexts.h"
#include "calls/Ears.h"
#include "phone/PhoneTalk.h"
#include "platform/Defaults.h"
#include "platform/Microphone.h"
#include "platform/SpeechRecognizer.h"
#include "voice/Kokoro.h"
#include "voice/LiveSession.h"
#include "voice/Pronounce.h"
#include "voice/Voice.h"

#include <QPointer>
#include <algorithm>

CallListening::CallListening(Call& call, AgentCallState& state, SpeechRecognizer& recognizer, Voice& voice,
                             Kokoro& kokoro, const Later::Schedule& schedule)
    : m_call(call), m_state(state), m_recognizer(recognizer), m_voice(voice), m_kokoro(kokoro), m_schedule(schedule),
      m_ears(std::make_shared<Ears>())
{
}

CallListening::~CallListening()
{
    // No chunk may reach a call that is gone.
    m_mic.reset();
    // The tap's closure shares ownership of `Ears`, so the feed is let go explicitly rather than
    // left to the last owner.
    m_ears->set(nullptr);
}

// The feed is taken out of `m_ears` before the microphone closes, so chunks still arriving find no
// recognition to append to.
void CallListening::stop()
{
    m_ticker.reset();
    m_ears->set(nullptr);
    m_task.reset();
    m_mic.reset();  // returns once no chunk is on its way
    // The microphone is shared, so echo cancellation is switched off here only if this call
    // switched it on. The flag is cleared even when that fails, so a second `stop()` does not try
    // again.
    if (m_echo) {
        QString why;
        if (Microphone::shared().setEchoCancellation(false, &why))
            Log::line(QStringLiteral("call: echo cancellation off"));
        else
            Log::line(QStringLiteral("call: echo cancellation stayed on: ") + why);
        m_echo = false;
    }
}

// `m_mic` stays set until `stop()`, so later calls return true at once and the barge-in setting is
// read for echo cancellation only while the microphone is still closed.
bool CallListening::openMic()
{
    if (!m_mic) {
        Microphone& microphone = Microphone::shared();
        // Cutting in means listening while the answer plays, when the microphone can pick up the
        // call's own voice. A failure here is logged and the microphone opens anyway; `results`
        // still compares the words with what was said.
        if (Defaults::shared().get(CallSettings::bargeIn)) {
            QString why;
            m_echo = microphone.setEchoCancellation(true, &why);
            Log::line(m_echo ? QStringLiteral("call: echo cancellation on") : QStringLiteral("call: no echo cancellation: ") + why);
        }
        // The tap, on the audio thread: the chunk goes to whichever recognition
        // listens now, and its level to the main thread. The stream is taken
        // down before this object goes, so `owner` outlives every chunk.
        CallListening* owner = this;
        const std::shared_ptr<Ears> shared = m_ears;
        QString error;
        m_mic = microphone.open([owner, shared](const MicrophoneChunk& chunk) {
            const QVector<float> mono = chunk.mono();
            if (const auto request = shared->request()) request->append(mono.constData(), int(mono.size()), chunk.rate);
            if (mono.isEmpty()) return;
            const float x = MicrophoneChunk::rms(mono.constData(), int(mono.size()));
            // For example, 480 frames at a rate of 48000 last 0.01 s. A chunk with no rate counts
            // as 0 s and so adds no quiet.
            const double seconds = chunk.rate > 0 ? double(chunk.frames) / chunk.rate : 0.0;
            // `owner` is also the context object, so Qt discards level calls still queued when it
            // is destroyed.
            QMetaObject::invokeMethod(owner, [owner, x, seconds] { owner->level(x, seconds); }, Qt::QueuedConnection);
        }, &error);
        if (!m_mic) {
            m_call.fail(CallTexts::micDidNotStart(error));
            return false;
        }
    }
    return true;
}

// A chunk that counts as sound sets the quiet back to zero; any other adds its own length, so ten
// quiet chunks of 0.02 s make 0.2 s. Queued levels can arrive after the chat is gone and are
// ignored.
void CallListening::level(float x, double seconds)
{
    if (!m_state.chat) return;
    if (CallRules::hear(m_state.levels, x)) {
        m_state.lastSound = Time::now();
        m_state.quietHeard = 0;
    } else {
        m_state.quietHeard += seconds;
    }
    m_call.publish();
}

// Both timestamps move to now, so time spent on the last answer is not taken for the user's pause.
// The peak starts over, while the room's floor is kept.
void CallListening::startQuiet()
{
    m_state.lastSound = m_state.lastWords = Time::now();
    m_state.quietHeard = 0;
    m_state.levels.peak = 0;
}

namespace {

// Partial results are needed by both users of this request: the turn's text grows from them, and a
// cut-in has to be noticed before the recogniser calls its text final.
SpeechRecognizer::Request requestFor(SpeechRecognizer& recognizer, bool punctuation, QStringList words)
{
    SpeechRecognizer::Request request;
    request.partialResults = true;
    request.punctuation = punctuation;
    request.contextualStrings = words + Pronounce::vocabulary();
    request.onDevice = recognizer.supportsOnDeviceRecognition();
    return request;
}

}  // namespace

// With `keep`, the running recognition and its generation stay as they are, which is how the words
// that cut in on an answer grow into the next turn. Without it, the text is cleared and a new
// recognition replaces the old one.
void CallListening::listen(bool keep)
{
    if (!m_state.chat) return;
    if (!m_recognizer.isAvailable()) {
        m_call.fail(CallTexts::noRecognizer());
        return;
    }
    m_state.turnLimit.reset();
    m_call.setPhase(Phase::listening);
    if (keep) {
        startQuiet();
        if (!m_ticker) scheduleTick();
        return;
    }
    m_state.heard.clear();
    const quint64 g = ++m_state.generation;
    const auto request = requestFor(m_recognizer, true,
                                    {QStringLiteral("Claude"), QStringLiteral("Anthropic"), QStringLiteral("Quindle"),
                                     Mirel::name(), m_state.name});
    if (!request.onDevice)
        Log::line(QStringLiteral("call: no on-device English model yet; Apple's servers hear this one"));
    QPointer<CallListening> self = this;
    auto feed = m_recognizer.recognize(request, this, [self, g](const std::optional<QString>& text, bool isFinal) {
        if (self) self->results(g, false, text, isFinal);
    });
    // `m_ears` gets its copy first, because the move into `m_task` leaves `feed` empty. Both
    // happen before the microphone opens, so its first chunk already has a recognition to go to.
    m_ears->set(feed);
    startQuiet();
    m_task = std::move(feed);
    m_call.publish();
    if (!openMic()) return;
    // The tick rearms itself, so it is started only when none is pending; a second chain would
    // check the turn twice as often.
    if (!m_ticker) scheduleTick();
}

// A recognition started during an answer keeps `duringAnswer` set for its whole life. Once the
// user has cut in, the phase is listening and its results are handled as an ordinary turn.
void CallListening::results(quint64 generation, bool duringAnswer, const std::optional<QString>& text, bool isFinal)
{
    if (generation != m_state.generation || m_state.muted) return;
    if (!duringAnswer || m_state.phase == Phase::listening) return turnResult(text, isFinal);
    if ((m_state.phase != Phase::speaking && m_state.phase != Phase::thinking) || !text) return;
    // A single word or an echo of the answer does not cut in. If that text was final, this
    // recognition is over, so a new one takes its place.
    if (CallRules::wordCount(*text) < 2 || PhoneTalk::isEcho(*text, m_state.said)) {
        if (isFinal) listenForBargeIn();
        return;
    }
    m_state.bargeHeard = *text;
    bargeIn();
}

// `lastWords` moves only when the text changes, so repeated identical partials do not hold the
// turn open. A final result ends the turn without waiting for a pause, or starts listening again
// if nothing was heard.
void CallListening::turnResult(const std::optional<QString>& text, bool isFinal)
{
    if (text && *text != m_state.heard) {
        m_state.heard = *text;
        m_state.lastWords = Time::now();
        m_call.publish();
    }
    if (!isFinal) return;
    const QString t = m_state.heard.trimmed();
    if (!t.isEmpty())
        endTurn(t, Time::now());
    else
        listen(false);
}

// The next tick is set before `tick()` runs. In the other order, a `stop()` reached from inside
// `tick()` would be undone by the rearming after it.
void CallListening::scheduleTick()
{
    m_ticker = m_schedule(tickMs, [this] {
        scheduleTick();
        tick();
    });
}

void CallListening::tick()
{
    if (m_state.phase != Phase::listening || m_state.muted) return;
    const QString t = m_state.heard.trimmed();
    if (t.isEmpty()) return;
    // Words still waiting in a recogniser that fell behind (a busy computer)
    // belong to this turn; its text stands still meanwhile.
    if (m_task && m_task->backlog() > backlogAllowed) return;
    const QDateTime now = Time::now();
    // Quiet is what the microphone heard, not time gone by: when its audio stops
    // coming (a starved sound server), the user has not stopped speaking.
    const double s = std::min(double(m_state.lastSound.msecsTo(now)) / 1000.0, m_state.quietHeard);
    const double w = double(m_state.lastWords.msecsTo(now)) / 1000.0;
    const double p = CallRules::pause(t);
    // The text must have settled too, but for at most 0.4 s: a pause of 1.2 s needs 1.2 s of quiet
    // and 0.4 s without new words, a pause of 0.3 s needs 0.3 s of both.
    if (s >= p && w >= std::min(p, 0.4)) endTurn(t, now);
}

void CallListening::endTurn(const QString& text, const QDateTime& decided)
{
    // Raised first, so a result still on its way from this recognition cannot change or end the
    // turn again.
    ++m_state.generation;
    m_ears->set(nullptr);
    m_task.reset();
    m_call.setPhase(Phase::thinking);
    m_state.said.clear();
    ++m_state.turns;
    // Times are measured from the user's last sound, not from the moment of decision, so the
    // delays logged later include the pause.
    m_state.clock = AgentCallState::Clock{m_state.lastSound, decided, std::nullopt, std::nullopt, std::nullopt};
    const int words = CallRules::wordCount(text);
    m_state.timing = AgentCallState::Timing{double(m_state.lastSound.msecsTo(decided)) / 1000.0, std::nullopt, std::nullopt, std::nullopt, words};
    Log::line(QStringLiteral("call: turn ") + QString::number(m_state.turns) + QStringLiteral(", you said ")
              + QString::number(words) + QStringLiteral(" words; paused ") + QString::asprintf("%.1f s", m_state.timing->pause)
              + QString::asprintf(" (room %.4f, peak %.3f)", double(m_state.levels.floor), double(m_state.levels.peak)));
    m_call.publish();

    QStringList parts;
    if (m_state.greeted) parts << CallTexts::openingNote(*m_state.greeted);
    // `take` removes the note, so the engine is told once about an answer that was cut short.
    if (const QString cut = m_state.cutNotes.take(QStringLiteral("solo")); !cut.isEmpty()) parts << cut;
    if (const auto frameNote = m_call.frameNote()) parts << *frameNote;
    const std::optional<QString> note = parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral("\n\n")));

    // A group's turn passes on the bare text and leaves `greeted` set; neither the turn limit nor
    // listening for a cut-in is started on this path.
    if (m_state.group) {
        m_call.groupTurn(text);
        return;
    }
    m_state.greeted.reset();
    if (m_state.session) {
        // The turn goes once its picture exists; a call that ended meanwhile sends nothing.
        QPointer<CallListening> self = this;
        std::shared_ptr<LiveSession> session = m_state.session;
        m_call.frame([self, session, text, note, kind = m_call.frameKind()](const std::optional<QString>& file) {
            if (!self || self->m_state.session != session) return;
            session->send(text, QStringLiteral("en"), SpeechRecognizer::name(), note, file, kind);
        });
        // The limit is armed without waiting for the picture, so a slow picture uses up part of
        // it.
        m_call.armTurnLimit();
    }
    if (Defaults::shared().get(CallSettings::bargeIn)) listenForBargeIn();
}

// Expects the microphone to be open already. Without a recogniser it returns quietly, unlike
// `listen`, because the answer can go on without cutting in.
void CallListening::listenForBargeIn()
{
    if (!m_recognizer.isAvailable()) return;
    const quint64 g = ++m_state.generation;
    m_state.bargeHeard.clear();
    const auto request = requestFor(m_recognizer, false, {Mirel::name(), m_state.name});
    QPointer<CallListening> self = this;
    auto feed = m_recognizer.recognize(request, this, [self, g](const std::optional<QString>& text, bool isFinal) {
        if (self) self->results(g, true, text, isFinal);
    });
    m_ears->set(feed);
    m_task = std::move(feed);
}

void CallListening::bargeIn()
{
    const bool thinking = m_state.phase == Phase::thinking;
    Log::line(QStringLiteral("call: you cut in (\"") + Text::graphemeCut(m_state.bargeHeard, 40) + QStringLiteral("\") while ")
              + (thinking ? QStringLiteral("thinking") : QStringLiteral("speaking")));
    QString heardPart;
    if (!thinking) {
        // With 100 characters appended and 40 played, the fraction is 0.4 and `said` is trimmed to
        // match. With nothing appended it is 1.0, which also avoids dividing by zero.
        const double fraction = m_kokoro.appendedChars < 1 ? 1.0 : double(m_kokoro.playedChars) / m_kokoro.appendedChars;
        heardPart = CallRules::trim(m_state.said, fraction);
    }
    m_voice.stop();
    // The end-of-speech watch goes with the voice, so the silence is not taken for an answer that
    // ended by itself.
    m_state.doneTimer.reset();
    m_state.turnLimit.reset();
    const bool member = m_state.group && m_state.group->current;
    m_state.cutNotes.insert(member ? *m_state.group->current : QStringLiteral("solo"), CallTexts::cutNote(heardPart));
    std::shared_ptr<LiveSession> session = member ? m_state.group->sessions.value(*m_state.group->current) : m_state.session;
    if (session) session->interrupt(heardPart);
    // Members still waiting to answer lose their place, since the user has the floor now.
    if (m_state.group) m_state.group->queue.clear();
    // Copied before `listen(true)`, which keeps `heard`, so the tick can end the turn on these
    // words even if no more follow.
    m_state.heard = m_state.bargeHeard;
    listen(true);
    m_call.publish();
}
