// The microphone, recognition, turn ends and cutting in on an answer.
#include "calls/AgentCall.h"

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

bool AgentCall::openMic()
{
    if (!m_mic) {
        Microphone& microphone = Microphone::shared();
        if (Defaults::shared().get(CallSettings::bargeIn)) {
            QString why;
            m_echo = microphone.setEchoCancellation(true, &why);
            Log::line(m_echo ? QStringLiteral("call: echo cancellation on") : QStringLiteral("call: no echo cancellation: ") + why);
        }
        // The tap, on the audio thread: the chunk goes to whichever recognition
        // listens now, and its level to the main thread. The stream is taken
        // down before this object goes, so `call` outlives every chunk.
        AgentCall* call = this;
        const std::shared_ptr<Ears> ears = m_ears;
        QString error;
        m_mic = microphone.open([call, ears](const MicrophoneChunk& chunk) {
            const QVector<float> mono = chunk.mono();
            if (const auto request = ears->request()) request->append(mono.constData(), int(mono.size()), chunk.rate);
            if (mono.isEmpty()) return;
            const float x = MicrophoneChunk::rms(mono.constData(), int(mono.size()));
            QMetaObject::invokeMethod(call, [call, x] { call->level(x); }, Qt::QueuedConnection);
        }, &error);
        if (!m_mic) {
            fail(CallTexts::micDidNotStart(error));
            return false;
        }
    }
    return true;
}

void AgentCall::level(float x)
{
    if (!m_chat) return;
    if (CallRules::hear(m_levels, x)) m_lastSound = Time::now();
    publish();
}

namespace {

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

void AgentCall::listen(bool keep)
{
    if (!m_chat) return;
    if (!m_recognizer.isAvailable()) {
        fail(CallTexts::noRecognizer());
        return;
    }
    m_turnLimit.reset();
    setPhase(Phase::listening);
    if (keep) {
        m_lastSound = m_lastWords = Time::now();
        m_levels.peak = 0;
        if (!m_ticker) scheduleTick();
        return;
    }
    m_heard.clear();
    const quint64 g = ++m_generation;
    const auto request = requestFor(m_recognizer, true,
                                    {QStringLiteral("Claude"), QStringLiteral("Anthropic"), QStringLiteral("Quindle"),
                                     Mirel::name(), m_name});
    if (!request.onDevice)
        Log::line(QStringLiteral("call: no on-device English model yet; Apple's servers hear this one"));
    QPointer<AgentCall> self = this;
    auto feed = m_recognizer.recognize(request, this, [self, g](const std::optional<QString>& text, bool isFinal) {
        if (self) self->results(g, false, text, isFinal);
    });
    m_ears->set(feed);
    m_lastSound = m_lastWords = Time::now();
    m_levels.peak = 0;
    m_task = std::move(feed);
    publish();
    if (!openMic()) return;
    if (!m_ticker) scheduleTick();
}

void AgentCall::results(quint64 generation, bool duringAnswer, const std::optional<QString>& text, bool isFinal)
{
    if (generation != m_generation || m_muted) return;
    if (!duringAnswer || m_phase == Phase::listening) return turnResult(text, isFinal);
    if ((m_phase != Phase::speaking && m_phase != Phase::thinking) || !text) return;
    if (CallRules::wordCount(*text) < 2 || PhoneTalk::isEcho(*text, m_said)) {
        if (isFinal) listenForBargeIn();
        return;
    }
    m_bargeHeard = *text;
    bargeIn();
}

void AgentCall::turnResult(const std::optional<QString>& text, bool isFinal)
{
    if (text && *text != m_heard) {
        m_heard = *text;
        m_lastWords = Time::now();
        publish();
    }
    if (!isFinal) return;
    const QString t = m_heard.trimmed();
    if (!t.isEmpty())
        endTurn(t, Time::now());
    else
        listen(false);
}

void AgentCall::scheduleTick()
{
    m_ticker = m_schedule(tickMs, [this] {
        scheduleTick();
        tick();
    });
}

void AgentCall::tick()
{
    if (m_phase != Phase::listening || m_muted) return;
    const QString t = m_heard.trimmed();
    if (t.isEmpty()) return;
    const QDateTime now = Time::now();
    const double s = double(m_lastSound.msecsTo(now)) / 1000.0;
    const double w = double(m_lastWords.msecsTo(now)) / 1000.0;
    const double p = CallRules::pause(t);
    if (s >= p && w >= std::min(p, 0.4)) endTurn(t, now);
}

void AgentCall::endTurn(const QString& text, const QDateTime& decided)
{
    ++m_generation;
    m_ears->set(nullptr);
    m_task.reset();
    setPhase(Phase::thinking);
    m_said.clear();
    ++m_turns;
    m_clock = Clock{m_lastSound, decided, std::nullopt, std::nullopt, std::nullopt};
    const int words = CallRules::wordCount(text);
    m_timing = Timing{double(m_lastSound.msecsTo(decided)) / 1000.0, std::nullopt, std::nullopt, std::nullopt, words};
    Log::line(QStringLiteral("call: turn ") + QString::number(m_turns) + QStringLiteral(", you said ")
              + QString::number(words) + QStringLiteral(" words; paused ") + QString::asprintf("%.1f s", m_timing->pause)
              + QString::asprintf(" (room %.4f, peak %.3f)", double(m_levels.floor), double(m_levels.peak)));
    publish();

    QStringList parts;
    if (m_greeted) parts << CallTexts::openingNote(*m_greeted);
    if (const QString cut = m_cutNotes.take(QStringLiteral("solo")); !cut.isEmpty()) parts << cut;
    if (const auto frameNote = this->frameNote()) parts << *frameNote;
    const std::optional<QString> note = parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral("\n\n")));

    if (m_group) {
        groupTurn(text);
        return;
    }
    m_greeted.reset();
    if (m_session) {
        // The turn goes once its picture exists; a call that ended meanwhile sends nothing.
        QPointer<AgentCall> self = this;
        std::shared_ptr<LiveSession> session = m_session;
        frame([self, session, text, note, kind = frameKind()](const std::optional<QString>& file) {
            if (!self || self->m_session != session) return;
            session->send(text, QStringLiteral("en"), SpeechRecognizer::name(), note, file, kind);
        });
        armTurnLimit();
    }
    if (Defaults::shared().get(CallSettings::bargeIn)) listenForBargeIn();
}

void AgentCall::listenForBargeIn()
{
    if (!m_recognizer.isAvailable()) return;
    const quint64 g = ++m_generation;
    m_bargeHeard.clear();
    const auto request = requestFor(m_recognizer, false, {Mirel::name(), m_name});
    QPointer<AgentCall> self = this;
    auto feed = m_recognizer.recognize(request, this, [self, g](const std::optional<QString>& text, bool isFinal) {
        if (self) self->results(g, true, text, isFinal);
    });
    m_ears->set(feed);
    m_task = std::move(feed);
}

void AgentCall::bargeIn()
{
    const bool thinking = m_phase == Phase::thinking;
    Log::line(QStringLiteral("call: you cut in (\"") + Text::graphemeCut(m_bargeHeard, 40) + QStringLiteral("\") while ")
              + (thinking ? QStringLiteral("thinking") : QStringLiteral("speaking")));
    QString heardPart;
    if (!thinking) {
        const double fraction = m_kokoro.appendedChars < 1 ? 1.0 : double(m_kokoro.playedChars) / m_kokoro.appendedChars;
        heardPart = CallRules::trim(m_said, fraction);
    }
    m_voice.stop();
    m_doneTimer.reset();
    m_turnLimit.reset();
    const bool member = m_group && m_group->current;
    m_cutNotes.insert(member ? *m_group->current : QStringLiteral("solo"), CallTexts::cutNote(heardPart));
    std::shared_ptr<LiveSession> session = member ? m_group->sessions.value(*m_group->current) : m_session;
    if (session) session->interrupt(heardPart);
    if (m_group) m_group->queue.clear();
    m_heard = m_bargeHeard;
    listen(true);
    publish();
}
