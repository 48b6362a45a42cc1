#pragma once
#include "platform/Microphone.h"
#include "platform/linux/SpeechRecognizerAudio.h"

#include <QFile>
#include <QMutex>
#include <QVector>
#include <thread>

// Stands in for the microphone for the life of the object: plays WAV files or
// samples into the open streams, in 1024-frame chunks on a thread of its own
// (as the real one does), and returns once every chunk has been handed over.
class FakeMicrophone final : public Microphone {
public:
    FakeMicrophone() { setForTesting(this); }
    ~FakeMicrophone() override { setForTesting(nullptr); }

    bool input = true;          // false: there is no microphone
    QString openError;          // set: the microphone does not start
    bool offersEchoCancellation = false;
    int opened = 0;

    // Open streams right now.
    int streams() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_streams.size());
    }

    // Interleaved float frames into every open stream.
    void play(const QVector<float>& samples, int channels, int rate)
    {
        std::thread([this, samples, channels, rate] {
            const int frames = int(samples.size() / channels);
            for (int at = 0; at < frames; at += chunkFrames) {
                const int n = std::min(chunkFrames, frames - at);
                QVector<float> chunk(samples.mid(qsizetype(at) * channels, qsizetype(n) * channels));
                chunk.resize(qsizetype(chunkFrames) * channels, 0.0f);  // the last chunk padded with quiet
                QMutexLocker lock(&m_mutex);
                for (Stream* s : m_streams) s->chunks(MicrophoneChunk{chunk.constData(), chunkFrames, channels, rate});
            }
        }).join();
    }
    // A WAV file into every open stream; false when it cannot be read.
    bool playFile(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const auto wav = SpeechRecognizerAudio::parseWav(f.readAll());
        if (!wav || wav->shape.format != SpeechRecognizerAudio::SampleFormat::int16) return false;
        const auto* p = reinterpret_cast<const qint16*>(wav->samples.constData());
        QVector<float> samples(wav->samples.size() / 2);
        for (qsizetype i = 0; i < samples.size(); ++i) samples[i] = float(p[i]) / 32768.0f;
        play(samples, wav->shape.channels, wav->shape.rate);
        return true;
    }
    // Quiet (or a steady level) for some frames.
    void playLevel(float level, int frames, int rate = 16000) { play(QVector<float>(frames, level), 1, rate); }

    bool hasInput() override { return input; }
    std::unique_ptr<MicrophoneStream> open(Chunks chunks, QString* error) override
    {
        if (!input || !openError.isEmpty()) {
            if (error) *error = input ? openError : QStringLiteral("no microphone");
            return nullptr;
        }
        ++opened;
        return std::make_unique<Stream>(this, std::move(chunks));
    }
    bool setEchoCancellation(bool on, QString* reason) override
    {
        if (on && !offersEchoCancellation) {
            if (reason) *reason = QStringLiteral("none offered");
            return false;
        }
        m_echo = on;
        return true;
    }
    bool echoCancellation() override { return m_echo; }

private:
    struct Stream final : MicrophoneStream {
        Stream(FakeMicrophone* owner, Chunks c) : mic(owner), chunks(std::move(c))
        {
            QMutexLocker lock(&mic->m_mutex);
            mic->m_streams.append(this);
        }
        ~Stream() override
        {
            QMutexLocker lock(&mic->m_mutex);
            mic->m_streams.removeAll(this);
        }
        FakeMicrophone* mic;
        Chunks chunks;
    };

    mutable QMutex m_mutex;
    QList<Stream*> m_streams;
    bool m_echo = false;
};
