/*
 * Carries one dictation from the permission question through the microphone to the final text. A
 * grant leads to beginAudio(), results refill m_heard, and finishListening() stores a callback
 * that the final result or a timer hands over through deliver(). m_generation goes up at each
 * start and is captured by the permission, result and timer callbacks, so a late one from an
 * earlier dictation does nothing. A set m_onFinal means that a finish is waiting; deliver() clears
 * it, which keeps a callback from running twice.
 */
#include "voice/VoiceDictation.h"

#include "base/Log.h"
#include "voice/Pronounce.h"

#include <QPointer>
#include <QTimer>

VoiceDictation::VoiceDictation(SpeechRecognizer& recognizer, VoiceDelay delay, QObject* parent)
    : QObject(parent), m_recognizer(recognizer), m_delay(std::move(delay))
{
    if (!m_delay)
        m_delay = [](int ms, QObject* context, std::function<void()> then) {
            QTimer::singleShot(ms, context, std::move(then));
        };
}

VoiceDictation::~VoiceDictation() = default;

void VoiceDictation::startListening()
{
    if (m_listening) return;
    if (beforeListening) beforeListening();
    ++m_generation;
    // Set before permission is asked, since permissionsAnswered() opens the microphone only while
    // m_listening holds, and the answer may come inside the call.
    setListening(true);
    setHeard(QString());
    const quint64 generation = m_generation;
    QPointer<VoiceDictation> self = this;
    m_recognizer.askPermissions(this, [self, generation](bool granted) {
        if (self && self->m_generation == generation) self->permissionsAnswered(granted);
    });
}

void VoiceDictation::permissionsAnswered(bool granted)
{
    if (granted && m_listening && !m_onFinal) {
        beginAudio();
        return;
    }
    // Also a grant that comes after a finish: the dictation is over before it
    // began, and the waiting callback gets what was heard (nothing).
    setListening(false);
    Log::line(QStringLiteral("dictation: microphone or speech recognition not allowed"));
}

void VoiceDictation::beginAudio()
{
    // Whatever an earlier attempt left behind goes first, so the microphone is never heard twice.
    m_task.reset();
    if (!m_recognizer.isAvailable()) {
        setListening(false);
        Log::line(QStringLiteral("dictation: recognizer unavailable"));
        return;
    }
    SpeechRecognizer::Request request;
    request.partialResults = true;
    request.punctuation = true;
    request.contextualStrings = Pronounce::vocabulary();
    request.onDevice = m_recognizer.supportsOnDeviceRecognition();
    if (!request.onDevice)
        Log::line(QStringLiteral("dictation: no on-device English model yet; Apple's servers hear this one"));

    const quint64 generation = m_generation;
    QPointer<VoiceDictation> self = this;
    QString error;
    m_task = m_recognizer.listen(request, this, [self, generation](const std::optional<QString>& text, bool isFinal) {
        if (self && self->m_generation == generation) self->results(text, isFinal);
    }, &error);
    if (!m_task) {
        Log::line(QStringLiteral("dictation: mic failed to start: ") + error);
        // Back to idle, so a later finishListening() returns at once and its callback is not kept.
        setListening(false);
    }
}

void VoiceDictation::results(const std::optional<QString>& text, bool isFinal)
{
    if (text) setHeard(*text);
    // A final result before any finish delivers nothing here; its text stays in m_heard for the
    // timer of a later finish.
    if (isFinal) deliver();
}

void VoiceDictation::finishListening(std::function<void(const QString&)> callback)
{
    if (!m_listening) return;
    m_onFinal = std::move(callback);
    // While permission is still being asked there is no task, and the timer alone brings the
    // delivery.
    if (m_task) m_task->endAudio();
    const quint64 generation = m_generation;
    QPointer<VoiceDictation> self = this;
    m_delay(deliveryMs, this, [self, generation] {
        if (self && self->m_generation == generation) self->deliver();
    });
}

void VoiceDictation::deliver()
{
    if (!m_onFinal) return;
    const auto callback = std::move(m_onFinal);
    // A moved-from std::function may still hold something, so it is emptied explicitly:
    // finishing() and the check above read it.
    m_onFinal = nullptr;
    m_task.reset();
    setListening(false);
    const QString text = m_heard.trimmed();
    // "open  the door" splits at three spaces, the empty piece is skipped, and the count is 3.
    const auto words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    Log::line(QStringLiteral("dictation: %1 words").arg(words));
    // Called last, when the state is idle again, so the callback may start a new dictation.
    callback(text);
}

void VoiceDictation::setListening(bool on)
{
    if (m_listening == on) return;
    m_listening = on;
    Q_EMIT listeningChanged(on);
}

void VoiceDictation::setHeard(const QString& text)
{
    if (m_heard == text) return;
    m_heard = text;
    Q_EMIT heardChanged(text);
}
