/*
 * Takes spoken words in through a VoiceDictation and sends text out to Kokoro or the system
 * synthesizer, whichever the model file and the voice choice allow. A whole text goes through
 * speak(); a streamed answer goes through beginSpeaking(), appendSpeech() for the pieces in order,
 * then endSpeaking(). Both ways start with stop(), so a new item replaces the old one.
 * m_speakingID names the current item and m_streamID the stream still open; comparing them shows
 * whether a late piece still counts. Kokoro reports its end through the endsWith() callback, the
 * synthesizer through synthFinished().
 */
#include "voice/Voice.h"

#include "base/Log.h"
#include "base/Owner.h"
#include "platform/Defaults.h"
#include "voice/Kokoro.h"
#include "voice/KokoroText.h"
#include "voice/Pronounce.h"
#include "voice/VoiceDictation.h"
#include "voice/VoiceText.h"
#include "voice/VoiceTranscription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>
#include <algorithm>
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

// Constructing a Voice can change the settings: cleanVoiceID() resets a stored id it does not
// know. The dictation is a child object and is deleted with this one.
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
    // Shared with the callback, which may still hold it after this coroutine's frame is gone.
    auto text = std::make_shared<std::optional<QString>>();
    Answered answered;
    // `answered` lives in the coroutine's frame; if that is destroyed during the wait, the guard
    // turns null and a late answer emits nothing.
    QPointer<Answered> guard = &answered;
    VoiceTranscription::run(file, SpeechRecognizer::shared(), {}, [text, guard](const QString& t) {
        *text = t;
        if (guard) Q_EMIT guard->done();
    });
    // A callback that already ran inside run() emitted done() before anyone listened; waiting for
    // it now would never end.
    if (!*text) {
        auto waiting = qCoro(&answered, &Answered::done);
        co_await waiting;
    }
    co_return text->value_or(QString());
}

// Voice's speech out: whole texts, streamed answers, stopping, the choice of
// voice and rendering into files.
namespace {

const QString kokoroPrefix = QStringLiteral("kokoro:");
// The system voice that wins a tie of quality.
const QString favouriteVoice = QStringLiteral("Samantha");

// Looks at the disk on each call, so a model added or removed while the program runs counts from
// the next call on.
bool modelInstalled()
{
    return QFile::exists(Kokoro::home() + QStringLiteral("/model.onnx"));
}

}  // namespace

// The pronunciation rewrite gets the text as written and the plain-text rewrite gets its result;
// swapping them would change what each one sees.
QString Voice::prepare(const QString& text)
{
    return VoiceText::plain(Pronounce::speech(text, {}));
}

void Voice::setSpeakingID(const std::optional<QString>& id)
{
    // Keeps the signal to real changes. Repeating an item still signals twice, since stop() clears
    // the id in between: first empty, then the id again.
    if (m_speakingID == id) return;
    m_speakingID = id;
    Q_EMIT speakingIDChanged(speakingID());
}

void Voice::setVoiceID(const QString& id)
{
    if (m_voiceID == id) return;
    m_voiceID = id;
    Defaults::shared().set(VoiceSettings::voiceID, id);
    Q_EMIT voiceIDChanged(id);
}

// A completion that ends the speech it belongs to, and no later one.
std::function<void()> Voice::endsWith(const QString& id)
{
    // An engine may keep the completion longer than this object lives.
    QPointer<Voice> self = this;
    return [self, id] {
        // If "a" was replaced by "b", the late completion of "a" finds "b" here and leaves it
        // speaking.
        if (self && self->m_speakingID == id) self->setSpeakingID(std::nullopt);
    };
}

QList<SystemVoice> Voice::voices()
{
    QList<SystemVoice> english;
    for (const SystemVoice& voice : SpeechSynth::shared().voices())
        if (voice.language.startsWith(QLatin1String("en")) && !voice.novelty) english << voice;
    // With whole-number qualities the bonus only breaks ties: at quality 2 the favourite scores 21
    // against 20, but a voice of quality 3 has 30 and still wins.
    const auto score = [](const SystemVoice& voice) { return 10 * voice.quality + (voice.name == favouriteVoice ? 1 : 0); };
    std::stable_sort(english.begin(), english.end(), [&](const SystemVoice& a, const SystemVoice& b) {
        if (score(a) != score(b)) return score(a) > score(b);
        return a.name < b.name;
    });
    return english;
}

// Tried in order: the call's voice if installed, the stored choice, the first installed voice.
// Without the model file none of them counts.
std::optional<QString> Voice::kokoroVoice() const
{
    if (!modelInstalled()) return std::nullopt;
    const QStringList installed = Kokoro::voices();
    if (m_callVoice && installed.contains(*m_callVoice)) return m_callVoice;
    if (m_voiceID.startsWith(kokoroPrefix)) return m_voiceID.mid(kokoroPrefix.size());
    if (installed.isEmpty()) return std::nullopt;
    return installed.first();
}

// The system voice is looked up only when there is no Kokoro voice, so at most one of the two is
// set.
Voice::Pick Voice::pick() const
{
    Pick chosen;
    chosen.kokoro = kokoroVoice();
    if (!chosen.kokoro) {
        const QList<SystemVoice> system = voices();
        if (!system.isEmpty()) chosen.system = system.first();
    }
    return chosen;
}

QString Voice::cleanVoiceID(const QString& stored)
{
    if (stored.isEmpty()) return stored;
    if (stored.startsWith(kokoroPrefix)) {
        const QString name = stored.mid(kokoroPrefix.size());
        // Checked against the names Kokoro keeps, not the installed ones, so a choice survives
        // while its files are absent.
        for (const auto& [known, label] : Kokoro::keep())
            if (known == name) return stored;
    }
    // Storing the empty id makes the reset happen once: the next start returns early above.
    Defaults::shared().set(VoiceSettings::voiceID, QString());
    Log::line(QStringLiteral("voice: ") + stored + QStringLiteral(" is gone, back to Heart"));
    return {};
}

void Voice::speak(const QString& text, const QString& id)
{
    stop();
    const QString prepared = prepare(text);
    const Pick chosen = pick();
    if (chosen.kokoro) {
        // Set before the engine starts, so that even an immediate completion finds its own id and
        // can clear it.
        setSpeakingID(id);
        Log::line(QStringLiteral("speak ") + id + QStringLiteral(" with Kokoro ") + *chosen.kokoro);
        m_kokoro.speak(prepared, *chosen.kokoro, endsWith(id));
        return;
    }
    const QList<SystemVoice> system = voices();
    setSpeakingID(id);
    m_synth.speak(prepared, chosen.system ? chosen.system->id : QString());
    QStringList top;
    for (const SystemVoice& voice : system.mid(0, 4)) top << voice.name;
    Log::line(QStringLiteral("speak ") + id + QStringLiteral(" with ")
              + (system.isEmpty() ? QStringLiteral("default") : system.first().name) + QStringLiteral(" (top voices: ")
              + top.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

void Voice::beginSpeaking(const QString& id)
{
    stop();
    m_streamID = id;
    setSpeakingID(id);
    // Fixed for the whole stream: endSpeaking() relies on it to know which engine was opened, even
    // if the model file comes or goes meanwhile.
    m_streamKokoro = modelInstalled();
    if (m_streamKokoro) {
        QString voice = QStringLiteral("af_heart");
        if (const auto chosen = kokoroVoice())
            voice = *chosen;
        else if (const QStringList installed = Kokoro::voices(); !installed.isEmpty())
            voice = installed.first();
        m_kokoro.begin(voice, endsWith(id));
    }
    Log::line(QStringLiteral("speak (streaming) ") + id);
}

void Voice::appendSpeech(const QString& piece)
{
    // After stop(), or once another item has taken over, late pieces of the old answer are dropped
    // here.
    if (!m_streamID || m_speakingID != m_streamID) return;
    const QString prepared = prepare(piece).trimmed();
    if (prepared.isEmpty()) return;
    // Picked anew for each piece, so a changed voice is heard from the next piece on.
    const Pick chosen = pick();
    if (m_streamKokoro && chosen.kokoro) {
        m_kokoro.append(prepared, *chosen.kokoro);
        return;
    }
    std::optional<SystemVoice> voice = chosen.system;
    // If the model was installed after the stream began, pick() names a Kokoro voice and no system
    // voice, yet this stream still belongs to the synthesizer. So the best system voice is looked
    // up here.
    if (!voice) {
        const QList<SystemVoice> system = voices();
        if (!system.isEmpty()) voice = system.first();
    }
    m_synth.speak(prepared, voice ? voice->id : QString());
}

void Voice::endSpeaking()
{
    if (!m_streamID || m_speakingID != m_streamID) return;
    // Must come before the engines are asked to finish: synthFinished() ignores every end while a
    // stream is open.
    m_streamID.reset();
    // Kokoro clears the id through the completion given to begin(). A synthesizer already silent
    // has sent its last signal while the stream was open, or never got a piece, so the id is
    // cleared here.
    if (m_streamKokoro)
        m_kokoro.end();
    else if (!m_synth.isSpeaking())
        setSpeakingID(std::nullopt);
    // Otherwise the synthesizer's last word ends it.
}

void Voice::stop()
{
    // Closed before the id changes, so whoever reacts to speakingIDChanged finds no stream open.
    // Calling stop() while silent emits nothing.
    m_streamID.reset();
    m_kokoro.stop();
    if (m_synth.isSpeaking()) m_synth.stop();
    setSpeakingID(std::nullopt);
}

// The signal arrives queued, so new speech may have begun since; the synthesizer's present state
// decides, not the signal alone.
void Voice::synthFinished()
{
    // While a stream is open more pieces may come: only its end may close it.
    if (!m_streamID && !m_synth.isSpeaking()) setSpeakingID(std::nullopt);
}

QCoro::Task<QStringList> Voice::render(QString text)
{
    const QStringList pieces = KokoroText::split(prepare(text));
    QStringList files;
    // This object may be destroyed while a piece is awaited, so the loop checks again before each
    // piece and reaches the members through `self`.
    QPointer<Voice> self = this;
    for (const QString& piece : pieces) {
        // Gone with the program: what was made so far is still the caller's.
        if (!self) break;
        std::optional<QString> file;
        if (const auto voice = self->kokoroVoice()) {
            auto rendering = self->m_kokoro.render(piece, *voice);
            file = co_await rendering;
        } else {
            // Chosen before the co_await: g++ 12 miscompiles a conditional inside one.
            std::optional<SystemVoice> systemVoice;
            if (const QList<SystemVoice> system = voices(); !system.isEmpty()) systemVoice = system.first();
            auto rendering = renderSystem(piece, systemVoice);
            file = co_await rendering;
        }
        // A failed piece leaves no gap: if the second of three fails, the list holds the first and
        // third, and positions no longer match the pieces.
        if (file) files << *file;
    }
    co_return files;
}

QCoro::Task<std::optional<QString>> Voice::renderSystem(QString text, std::optional<SystemVoice> voice)
{
    // A fresh UUID for each call keeps renderings that overlap from writing to the same file.
    const QString target = QDir::tempPath() + QStringLiteral("/vesk-tg-")
                           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav");
    auto rendering = SpeechSynth::shared().render(text, voice, target);
    if (co_await rendering) co_return target;
    co_return std::nullopt;
}

#include "Voice.moc"
