#include "voice/Voice.h"

#include "base/Owner.h"
#include "platform/Defaults.h"
#include "voice/Kokoro.h"
#include "voice/VoiceDictation.h"
#include "voice/VoiceTranscription.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace {

// Wakes the coroutine that waits for a transcription.
class Answered : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

}  // namespace

Voice& Voice::shared()
{
    return Owner::current().get<Voice>([] { return new Voice(SpeechRecognizer::shared()); });
}

Voice::Voice(SpeechRecognizer& recognizer, QObject* parent)
    : Voice(recognizer, SpeechSynth::shared(), Kokoro::shared(), parent)
{
}

Voice::Voice(SpeechRecognizer& recognizer, SpeechSynth& synth, Kokoro& kokoro, QObject* parent)
    : QObject(parent),
      m_recognizer(recognizer),
      m_synth(synth),
      m_kokoro(kokoro),
      m_dictation(new VoiceDictation(recognizer, {}, this)),
      m_voiceID(cleanVoiceID(Defaults::shared().get(VoiceSettings::voiceID)))
{
    connect(m_dictation, &VoiceDictation::listeningChanged, this, &Voice::listeningChanged);
    connect(m_dictation, &VoiceDictation::heardChanged, this, &Voice::heardChanged);
    // Dictation never hears the program's own voice.
    m_dictation->beforeListening = [this] { stop(); };
    // The synthesizer's word comes as a task of its own on this thread.
    connect(&m_synth, &SpeechSynth::finished, this, &Voice::synthFinished, Qt::QueuedConnection);
}

Voice::~Voice() = default;

bool Voice::listening() const { return m_dictation->listening(); }
QString Voice::heard() const { return m_dictation->heard(); }
void Voice::startListening() { m_dictation->startListening(); }
void Voice::finishListening(std::function<void(const QString&)> callback)
{
    m_dictation->finishListening(std::move(callback));
}

QCoro::Task<QString> Voice::transcribe(QString file)
{
    auto text = std::make_shared<std::optional<QString>>();
    Answered answered;
    QPointer<Answered> guard = &answered;
    VoiceTranscription::run(file, SpeechRecognizer::shared(), {}, [text, guard](const QString& t) {
        *text = t;
        if (guard) Q_EMIT guard->done();
    });
    if (!*text) {
        auto waiting = qCoro(&answered, &Answered::done);
        co_await waiting;
    }
    co_return text->value_or(QString());
}

#include "Voice.moc"
