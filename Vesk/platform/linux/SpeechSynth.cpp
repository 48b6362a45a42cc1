#include "platform/SpeechSynth.h"

#include "base/Log.h"
#include "base/Proc.h"
#include "platform/WavPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <memory>

namespace {

// A sound that never ends (a stuck audio output) must not keep the speech
// marker for ever: an utterance is given up after this long, plus a little per
// character.
constexpr int utteranceBaseMs = 30000;
constexpr int utterancePerCharMs = 250;
constexpr int renderTimeoutMs = 120000;
// A WAV header alone is 44 bytes: a file no longer than that holds no speech.
constexpr qint64 wavHeaderBytes = 44;
// Utterances rendered before their turn, so a streamed answer has no gaps.
constexpr int renderedAhead = 2;

const QString fliteLanguage = QStringLiteral("en-US");
const QString fliteIdPrefix = QStringLiteral("en_US/");

// espeak-ng has its own voices; the nearest one speaks the system voice's variety of English.
QString espeakVoice(const std::optional<SystemVoice>& voice)
{
    if (voice && voice->language.startsWith(QLatin1String("en-GB"), Qt::CaseInsensitive)) return QStringLiteral("en-gb");
    return QStringLiteral("en-us");
}

// flite's voices are libraries of their own ("libflite_cmu_us_slt.so.1"): the
// installed ones are found by name, without asking a program.
QStringList fliteVoiceNames()
{
    QStringList folders = qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::LibrariesPath) << QStringLiteral("/usr/local/lib")
            << QStringLiteral("/usr/lib64") << QStringLiteral("/usr/lib");
    folders.removeDuplicates();
    const QString prefix = QStringLiteral("libflite_cmu_us_");
    const QString suffix = QStringLiteral(".so.1");
    QStringList names;
    for (const QString& folder : folders)
        for (const QString& file : QDir(folder).entryList({prefix + QLatin1Char('*') + suffix}, QDir::Files))
            names << file.mid(prefix.size(), file.size() - prefix.size() - suffix.size());
    names.removeDuplicates();
    names.sort();
    return names;
}

// The system voice: each utterance is rendered into a WAV file by a speech
// program (flite, else espeak-ng) and played through the program's own
// WavPlayer, like any other sound. Qt's own flite voice writes into an audio
// stream faster than it plays and gives up ("Audio streaming error.") when the
// stream is full, which happens once a microphone is open on the same server.
class LinuxSpeechSynth final : public SpeechSynth {
public:
    LinuxSpeechSynth()
    {
        m_guard.setSingleShot(true);
        QObject::connect(&m_guard, &QTimer::timeout, this, [this] {
            Log::line(QStringLiteral("voice: the system synthesizer did not finish; going on"));
            played(m_playing);
        });
    }

    ~LinuxSpeechSynth() override { drop(); }

    QList<SystemVoice> voices() override
    {
        listVoices();
        return m_list;
    }

    void speak(const QString& text, const QString& voiceId) override
    {
        auto utterance = std::make_shared<Utterance>();
        utterance->text = text;
        utterance->voiceId = voiceId;
        m_queue.append(std::move(utterance));
        pump();
    }

    bool isSpeaking() const override { return !m_queue.isEmpty(); }

    void stop() override { drop(); }

    QCoro::Task<bool> render(QString text, std::optional<SystemVoice> voice, QString target) override
    {
        ProcOptions options;
        options.input = text.toUtf8();
        options.timeoutMs = renderTimeoutMs;
        // The rendered speech may be the user's words: theirs alone.
        options.privateFiles = true;
        // The text goes on standard input, so one that begins with "-" stays text.
        QStringList args;
        args << QStringLiteral("-w") << target << QStringLiteral("-v") << espeakVoice(voice) << QStringLiteral("--stdin");
        // Called apart from the co_await: g++ 12 destroys temporaries made inside one twice.
        auto running = Proc::run(QStringLiteral("espeak-ng"), std::move(args), options);
        const ProcResult result = co_await running;
        if (result.ok() && QFileInfo(target).size() > wavHeaderBytes) co_return true;
        QString why = result.error;
        if (result.started && result.timedOut) why = QStringLiteral("timed out");
        else if (result.started) why = QStringLiteral("exit %1 %2").arg(result.exitCode).arg(result.err.trimmed());
        Log::line(QStringLiteral("voice: espeak-ng could not render: ") + why.trimmed());
        QFile::remove(target);
        co_return false;
    }

private:
    struct Utterance {
        enum class State { waiting, rendering, ready, failed, dropped };
        QString text;
        QString voiceId;
        State state = State::waiting;
        QString file;
        QPointer<Proc> render;
        QString why;  // why it cannot be heard
    };
    using Item = std::shared_ptr<Utterance>;

    void listVoices()
    {
        if (m_listed) return;
        m_listed = true;
        if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()) return;
        for (const QString& name : fliteVoiceNames()) m_list.append({fliteIdPrefix + name, name, fliteLanguage});
    }

    // The flite voice named by a listed voice id; empty for the default one.
    QString fliteVoice(const QString& id)
    {
        listVoices();
        for (const SystemVoice& voice : std::as_const(m_list))
            if (voice.id == id) return voice.name;
        return {};
    }

    // Moves the queue on: what cannot be heard is done at once, the next ones
    // are rendered ahead, and the first one plays once it is ready.
    void pump()
    {
        const bool output = WavPlayer::shared().hasOutput();
        while (!m_queue.isEmpty() && !m_sound) {
            const Item head = m_queue.first();
            QString why;
            if (head->text.trimmed().isEmpty()) {
                // Nothing to say: it is done, as far as anyone waiting can tell.
            } else if (!output) {
                why = QStringLiteral("no audio output (no sound device or sound server)");
            } else if (head->state == Utterance::State::failed) {
                why = head->why;
            } else {
                break;
            }
            if (!why.isEmpty()) Log::line(QStringLiteral("voice: the system synthesizer failed: ") + why);
            m_queue.removeFirst();
            discard(head);
            QMetaObject::invokeMethod(this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
        }
        if (!output) return;
        for (qsizetype i = 0; i < qMin<qsizetype>(renderedAhead, m_queue.size()); ++i)
            if (m_queue.at(i)->state == Utterance::State::waiting && !m_queue.at(i)->text.trimmed().isEmpty())
                startRender(m_queue.at(i));
        if (!m_sound && !m_queue.isEmpty() && m_queue.first()->state == Utterance::State::ready) play(m_queue.first());
    }

    void startRender(const Item& item)
    {
        item->state = Utterance::State::rendering;
        item->file = QDir::tempPath() + QStringLiteral("/vesk-say-")
                     + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".wav");
        ProcOptions options;
        options.input = item->text.toUtf8();
        options.timeoutMs = renderTimeoutMs;
        // The spoken words may be the user's: theirs alone, and gone once played.
        options.privateFiles = true;
        QString program = QStringLiteral("flite");
        QStringList args;
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            program = QStringLiteral("espeak-ng");
            args << QStringLiteral("-w") << item->file << QStringLiteral("-v") << espeakVoice(std::nullopt)
                 << QStringLiteral("--stdin");
        } else {
            // Only a voice, as the synthesizer's defaults give rate, pitch and volume.
            if (const QString voice = fliteVoice(item->voiceId); !voice.isEmpty()) args << QStringLiteral("-voice") << voice;
            // The text comes on standard input, so one that begins with "-" stays text.
            args << QStringLiteral("-f") << QStringLiteral("/dev/stdin") << QStringLiteral("-o") << item->file;
        }
        QPointer<LinuxSpeechSynth> self = this;
        item->render = Proc::start(program, args, options, [self, item, program](const ProcResult& result) {
            item->render = nullptr;
            if (item->state != Utterance::State::rendering) {
                QFile::remove(item->file);
                return;
            }
            if (result.ok() && QFileInfo(item->file).size() > wavHeaderBytes) {
                item->state = Utterance::State::ready;
            } else {
                QString why = result.error;
                if (result.started && result.timedOut) why = QStringLiteral("timed out");
                else if (result.started) why = QStringLiteral("exit %1 %2").arg(result.exitCode).arg(result.err.trimmed());
                item->state = Utterance::State::failed;
                item->why = program + QStringLiteral(" could not render: ") + why.trimmed();
                QFile::remove(item->file);
            }
            // Also called from within Proc::start when the program did not start.
            if (self) QMetaObject::invokeMethod(self.data(), [self] { if (self) self->pump(); }, Qt::QueuedConnection);
        });
    }

    void play(const Item& head)
    {
        QString why;
        std::unique_ptr<WavPlayerSound> sound = WavPlayer::shared().open(head->file, &why);
        // The player holds the sound in memory: the file has done its part.
        QFile::remove(head->file);
        if (!sound) {
            head->state = Utterance::State::failed;
            head->why = why;
            pump();
            return;
        }
        m_sound = std::move(sound);
        const quint64 playing = ++m_playing;
        // Queued: the player is let go of here, which must not happen inside its own signal.
        QObject::connect(m_sound.get(), &WavPlayerSound::finished, this, [this, playing] { played(playing); },
                         Qt::QueuedConnection);
        m_sound->play();
        m_guard.start(utteranceBaseMs + utterancePerCharMs * int(qMin<qsizetype>(head->text.size(), 100000)));
    }

    // The sound numbered `playing` is over (or given up on).
    void played(quint64 playing)
    {
        if (playing != m_playing || !m_sound) return;
        m_guard.stop();
        releaseSound();
        if (!m_queue.isEmpty()) m_queue.removeFirst();
        Q_EMIT finished();
        pump();
    }

    void releaseSound()
    {
        if (!m_sound) return;
        m_sound->disconnect(this);
        m_sound->stop();
        m_sound.release()->deleteLater();
    }

    static void discard(const Item& item)
    {
        item->state = Utterance::State::dropped;
        if (item->render) item->render->kill();
        if (!item->file.isEmpty()) QFile::remove(item->file);
    }

    // Silences at once and forgets everything queued.
    void drop()
    {
        m_guard.stop();
        ++m_playing;
        releaseSound();
        for (const Item& item : std::as_const(m_queue)) discard(item);
        m_queue.clear();
    }

    bool m_listed = false;
    QList<SystemVoice> m_list;
    QList<Item> m_queue;  // the first one plays, or is the next to
    std::unique_ptr<WavPlayerSound> m_sound;
    quint64 m_playing = 0;  // numbers the sounds, so a late end of a stopped one is known
    QTimer m_guard;
};

}  // namespace

std::unique_ptr<SpeechSynth> SpeechSynth::makeNative()
{
    return std::make_unique<LinuxSpeechSynth>();
}
