/*
 * Turns the default audio input into float chunks of a fixed number of frames. The microphone
 * object checks the device's format and opens a stream, which runs a QAudioSource on a thread of
 * its own. Arriving bytes gather there until a whole chunk is present, are converted sample by
 * sample and go to the callback on that same thread. The source and its buffers belong to that
 * thread while it runs, so the constructor and destructor reach them through blocking calls into
 * it.
 */
#include "platform/Microphone.h"
#include "platform/linux/MediaOnUse.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QThread>
#include <QtEndian>
#include <cstring>
#include <mutex>

namespace {

// The microphone's own thread: QAudioSource lives and reads there, so chunks
// never wait for the main thread.
class LinuxStream final : public MicrophoneStream {
public:
    LinuxStream(const QAudioDevice& device, const QAudioFormat& format, Microphone::Chunks chunks)
        : m_format(format), m_chunks(std::move(chunks))
    {
        // Queued calls run in the thread their target object lives in, so the anchor moves first
        // and carries begin(), the clean-up and readyRead over there.
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        // Blocks until begin() is done, so error() is settled once the constructor returns and
        // needs no lock. Chunks may already arrive before open() has returned.
        QMetaObject::invokeMethod(&m_anchor, [this, device] { begin(device); }, Qt::BlockingQueuedConnection);
    }
    ~LinuxStream() override
    {
        // The source is destroyed on the thread that made it, while that thread's event loop still
        // runs. Destroying the stream from inside the chunk callback would deadlock, as the thread
        // would wait for itself.
        QMetaObject::invokeMethod(&m_anchor, [this] { m_source.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString error() const { return m_error; }

private:
    void begin(const QAudioDevice& device)
    {
        m_source = std::make_unique<QAudioSource>(device, m_format);
        // The size is in bytes and holds four chunks: with stereo floats a frame is 8 bytes, which
        // gives 32 times chunkFrames.
        m_source->setBufferSize(Microphone::chunkFrames * m_format.bytesPerFrame() * 4);
        QIODevice* input = m_source->start();
        if (!input || m_source->error() != QAudio::NoError) {
            m_error = QStringLiteral("the microphone did not start (error %1)").arg(int(m_source->error()));
            m_source.reset();
            return;
        }
        QObject::connect(input, &QIODevice::readyRead, &m_anchor, [this, input] { take(input->readAll()); });
    }
    // Input comes in pieces of varying size: what falls short of a chunk stays in m_pending for
    // the next call, and one large piece can give several chunks. The callback gets a pointer into
    // m_floats, which the next chunk overwrites, so a receiver must copy what it keeps.
    void take(const QByteArray& bytes)
    {
        m_pending += bytes;
        const int frameBytes = m_format.bytesPerFrame();
        const int channels = m_format.channelCount();
        const qsizetype chunkBytes = qsizetype(Microphone::chunkFrames) * frameBytes;
        while (m_pending.size() >= chunkBytes) {
            m_floats.resize(Microphone::chunkFrames * channels);
            const auto* p = reinterpret_cast<const uchar*>(m_pending.constData());
            for (int i = 0; i < Microphone::chunkFrames * channels; ++i) m_floats[i] = sampleAt(p, i);
            m_chunks(MicrophoneChunk{m_floats.constData(), Microphone::chunkFrames, channels, m_format.sampleRate()});
            m_pending.remove(0, chunkBytes);
        }
    }
    // The index counts interleaved samples across the channels, not frames. Integers are scaled to
    // the range from -1 to 1: an Int16 of 16384 gives 0.5 and -32768 gives -1, while a UInt8 of
    // 128 gives 0.
    float sampleAt(const uchar* p, int i) const
    {
        switch (m_format.sampleFormat()) {
        case QAudioFormat::UInt8: return (float(p[i]) - 128.0f) / 128.0f;
        case QAudioFormat::Int16: return float(qFromLittleEndian<qint16>(p + 2 * i)) / 32768.0f;
        case QAudioFormat::Int32: return float(double(qFromLittleEndian<qint32>(p + 4 * i)) / 2147483648.0);
        case QAudioFormat::Float: {
            float f;
            std::memcpy(&f, p + 4 * i, sizeof f);
            return f;
        }
        default: return 0;
        }
    }

    QThread m_thread;
    QObject m_anchor;
    QAudioFormat m_format;
    Microphone::Chunks m_chunks;
    std::unique_ptr<QAudioSource> m_source;
    QByteArray m_pending;
    QVector<float> m_floats;
    QString m_error;
};

class LinuxMicrophone final : public Microphone {
public:
    bool hasInput() override { return !QMediaDevices::defaultAudioInput().isNull(); }
    QString inputName() override { return QMediaDevices::defaultAudioInput().description(); }

    std::unique_ptr<MicrophoneStream> open(Chunks chunks, QString* error) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            if (error) *error = QStringLiteral("no microphone");
            return nullptr;
        }
        // Float where the device gives it; anything else is turned into float here.
        QAudioFormat format = device.preferredFormat();
        QAudioFormat wanted = format;
        wanted.setSampleFormat(QAudioFormat::Float);
        if (device.isFormatSupported(wanted)) format = wanted;
        const auto sample = format.sampleFormat();
        // Lets through just the formats sampleAt() can convert; another one would come out as
        // silence.
        if (format.channelCount() < 1 || format.sampleRate() < 1000
            || (sample != QAudioFormat::UInt8 && sample != QAudioFormat::Int16 && sample != QAudioFormat::Int32
                && sample != QAudioFormat::Float)) {
            if (error) *error = QStringLiteral("the microphone has no usable sample format");
            return nullptr;
        }
        auto stream = std::unique_ptr<LinuxStream>(new LinuxStream(device, format, std::move(chunks)));
        if (!stream->error().isEmpty()) {
            if (error) *error = stream->error();
            return nullptr;
        }
        return stream;
    }

    bool setEchoCancellation(bool on, QString* reason) override
    {
        if (!on) {
            m_echo = false;
            return true;
        }
        // QAudioSource hands over the raw input; the sound server's echo
        // canceller is a source the user sets up, not one a program can ask for.
        if (reason) *reason = QStringLiteral("the audio input of this computer offers none to programs");
        return false;
    }
    bool echoCancellation() override { return m_echo; }

private:
    bool m_echo = false;
};

}  // namespace

// The object comes from new and is not kept here, so deleting it is up to the caller.
Microphone* vesk_media_microphone() { return new LinuxMicrophone; }
