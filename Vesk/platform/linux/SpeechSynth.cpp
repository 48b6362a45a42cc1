#include "platform/SpeechSynth.h"

#include "base/Log.h"
#include "base/Proc.h"

#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QLocale>
#include <QMediaDevices>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>

namespace {

// An engine that never says it is done (a stuck audio output) must not keep the
// speech marker for ever: an utterance is given up after this long, plus a
// little per character.
constexpr int utteranceBaseMs = 30000;
constexpr int utterancePerCharMs = 250;
constexpr int renderTimeoutMs = 120000;
// A WAV header alone is 44 bytes: a file no longer than that holds no speech.
constexpr qint64 wavHeaderBytes = 44;

QString languageTag(const QLocale& locale)
{
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString voiceId(const QVoice& voice)
{
    return voice.locale().name() + QLatin1Char('/') + voice.name();
}

// espeak-ng has its own voices; the nearest one speaks the system voice's variety of English.
QString espeakVoice(const std::optional<SystemVoice>& voice)
{
    if (voice && voice->language.startsWith(QLatin1String("en-GB"), Qt::CaseInsensitive)) return QStringLiteral("en-gb");
    return QStringLiteral("en-us");
}

class LinuxSpeechSynth final : public SpeechSynth {
public:
    LinuxSpeechSynth()
    {
        m_guard.setSingleShot(true);
        QObject::connect(&m_guard, &QTimer::timeout, this, [this] {
            Log::line(QStringLiteral("voice: the system synthesizer did not finish; going on"));
            m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
            finishOne();
        });
    }

    QList<SystemVoice> voices() override
    {
        listVoices();
        return m_list;
    }

    void speak(const QString& text, const QString& voiceId) override
    {
        m_queue.append({text, voiceId});
        if (!m_active) next();
    }

    bool isSpeaking() const override { return m_active || !m_queue.isEmpty(); }

    void stop() override
    {
        m_queue.clear();
        if (!m_active) return;
        m_active = false;
        m_guard.stop();
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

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
        QString text;
        QString voiceId;
    };

    QTextToSpeech* engine()
    {
        if (m_engine) return m_engine;
        m_engine = new QTextToSpeech(this);
        m_defaultVoice = m_engine->voice();
        QObject::connect(m_engine, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            changed(state);
        });
        // The reason comes with this signal, after the state has already turned to Error.
        QObject::connect(m_engine, &QTextToSpeech::errorOccurred, this,
                         [](QTextToSpeech::ErrorReason reason, const QString& text) {
                             Log::line(QStringLiteral("voice: the system synthesizer failed: ") + failure(reason, text));
                         });
        if (m_engine->state() == QTextToSpeech::Error)
            Log::line(QStringLiteral("voice: the system synthesizer cannot speak: ")
                      + failure(m_engine->errorReason(), m_engine->errorString()));
        return m_engine;
    }

    // QTextToSpeech lists the voices of its current locale only: go through them all once.
    void listVoices()
    {
        if (m_listed) return;
        m_listed = true;
        QTextToSpeech* tts = engine();
        if (tts->state() == QTextToSpeech::Error) return;
        const QLocale wasLocale = tts->locale();
        for (const QLocale& locale : tts->availableLocales()) {
            tts->setLocale(locale);
            for (const QVoice& voice : tts->availableVoices()) {
                if (m_voices.contains(voiceId(voice))) continue;
                m_voices.insert(voiceId(voice), voice);
                m_list.append({voiceId(voice), voice.name(), languageTag(voice.locale())});
            }
        }
        tts->setLocale(wasLocale);
        tts->setVoice(m_defaultVoice);
    }

    void next()
    {
        while (!m_queue.isEmpty()) {
            const Utterance utterance = m_queue.takeFirst();
            QTextToSpeech* tts = engine();
            if (utterance.text.trimmed().isEmpty() || tts->state() == QTextToSpeech::Error) {
                // Nothing will be heard: it is done at once, as far as anyone waiting can tell.
                QMetaObject::invokeMethod(this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
                continue;
            }
            listVoices();
            tts->setVoice(m_voices.value(utterance.voiceId, m_defaultVoice));
            m_active = true;
            m_heard = false;
            tts->say(utterance.text);
            m_guard.start(utteranceBaseMs + utterancePerCharMs * int(qMin<qsizetype>(utterance.text.size(), 100000)));
            return;
        }
    }

    void changed(QTextToSpeech::State state)
    {
        if (!m_active) return;
        if (state == QTextToSpeech::Speaking) {
            m_heard = true;
            return;
        }
        if (state == QTextToSpeech::Error) {
            finishOne();
            return;
        }
        // A Ready left over from a stop before this utterance began is not its end.
        if (state == QTextToSpeech::Ready && m_heard && m_engine->state() == QTextToSpeech::Ready) finishOne();
    }

    // What failed, also when the engine gives no words for it.
    static QString failure(QTextToSpeech::ErrorReason reason, const QString& text)
    {
        const QString said = text.trimmed();
        switch (reason) {
        case QTextToSpeech::ErrorReason::Initialization:
            return said.isEmpty() ? QStringLiteral("the engine did not start") : said;
        case QTextToSpeech::ErrorReason::Configuration:
            return said.isEmpty() ? QStringLiteral("the engine refused its voice or settings") : said;
        case QTextToSpeech::ErrorReason::Input:
            return said.isEmpty() ? QStringLiteral("the text could not be spoken") : said;
        case QTextToSpeech::ErrorReason::Playback: {
            // The engine's own words do not say which output.
            const QAudioDevice out = QMediaDevices::defaultAudioOutput();
            const QString where = out.isNull() ? QStringLiteral("no audio output (no sound device or sound server)")
                                               : QStringLiteral("the audio output ") + out.description()
                                                     + QStringLiteral(" did not play");
            return said.isEmpty() ? where : where + QStringLiteral(" (") + said + QLatin1Char(')');
        }
        case QTextToSpeech::ErrorReason::NoError: break;
        }
        return said.isEmpty() ? QStringLiteral("the engine gave no reason") : said;
    }

    void finishOne()
    {
        m_active = false;
        m_guard.stop();
        Q_EMIT finished();
        next();
    }

    QTextToSpeech* m_engine = nullptr;
    QVoice m_defaultVoice;
    bool m_listed = false;
    QList<SystemVoice> m_list;
    QHash<QString, QVoice> m_voices;
    QList<Utterance> m_queue;
    bool m_active = false;  // an utterance is with the engine
    bool m_heard = false;   // the engine has begun speaking it
    QTimer m_guard;
};

}  // namespace

std::unique_ptr<SpeechSynth> SpeechSynth::makeNative()
{
    return std::make_unique<LinuxSpeechSynth>();
}
