#include "platform/SpeechRecognizer.h"

#include "base/Files.h"
#include "platform/Microphone.h"
#include "platform/linux/SpeechRecognizerAudio.h"
#include "platform/linux/SpeechRecognizerDecoder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <QProcess>
#include <cstring>
#include <thread>

namespace {

using Audio = SpeechRecognizerAudio::Shape;
using SpeechRecognizerAudio::SampleFormat;

// Carries results from a decoder's thread to the main thread, where they go to
// the caller while its task and its context object live. A task may end on
// an audio thread (the tap held the last reference), so the cut-off is atomic.
struct Relay {
    QPointer<QObject> context;
    SpeechRecognizer::Results results;
    std::atomic<bool> cancelled{false};
    // Samples fed whose results have not reached the main thread: added as the
    // audio comes, taken off there after the results the samples led to.
    std::atomic<qint64> waiting{0};
};

SpeechRecognizerDecoder::Report reportTo(const std::shared_ptr<Relay>& relay)
{
    return [relay](const std::optional<QString>& text, bool isFinal) {
        QObject* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(app, [relay, text, isFinal] {
            if (!relay->cancelled && relay->context && relay->results) relay->results(text, isFinal);
        }, Qt::QueuedConnection);
    };
}

// Posted behind the reports from the same thread, so it arrives after them.
SpeechRecognizerDecoder::Decoded decodedFor(const std::shared_ptr<Relay>& relay)
{
    return [relay](qsizetype samples) {
        QObject* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(app, [relay, samples] { relay->waiting -= samples; }, Qt::QueuedConnection);
    };
}

// Audio handed in by the caller, at whatever rate it was heard.
class FeedTask final : public SpeechRecognizerFeed {
public:
    FeedTask(std::shared_ptr<Relay> relay, std::shared_ptr<SpeechRecognizerDecoder> decoder)
        : m_relay(std::move(relay)), m_decoder(std::move(decoder))
    {
    }
    ~FeedTask() override
    {
        m_relay->cancelled = true;
        m_decoder->cancel();
    }
    void append(const float* mono, int frames, int rate) override
    {
        if (!mono || frames <= 0 || rate < 1000) return;
        std::lock_guard lock(m_mutex);
        if (m_ended) return;
        if (!m_converter) m_converter.emplace(Audio{rate, 1, SampleFormat::float32});
        feed(m_converter->push(reinterpret_cast<const char*>(mono), qsizetype(frames) * qsizetype(sizeof(float))));
    }
    double backlog() const override { return double(m_relay->waiting) / SpeechRecognizerAudio::rate; }
    void endAudio() override
    {
        std::lock_guard lock(m_mutex);
        if (m_ended) return;
        m_ended = true;
        if (m_converter) feed(m_converter->finish());
        m_decoder->end();
    }

private:
    void feed(QVector<int16_t> samples)
    {
        m_relay->waiting += samples.size();
        m_decoder->feed(std::move(samples));
    }

    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<SpeechRecognizerDecoder> m_decoder;
    std::mutex m_mutex;
    std::optional<SpeechRecognizerAudio::Converter> m_converter;  // made at the first audio, for its rate
    bool m_ended = false;
};

// Dictation: the shared microphone feeding one recognition.
class MicrophoneTask final : public SpeechRecognizerTask {
public:
    explicit MicrophoneTask(std::shared_ptr<FeedTask> feed) : m_feed(std::move(feed)) {}
    ~MicrophoneTask() override { m_stream.reset(); }  // no chunk after this, then the feed goes
    void start(std::unique_ptr<MicrophoneStream> stream) { m_stream = std::move(stream); }
    void endAudio() override
    {
        m_stream.reset();
        m_feed->endAudio();
    }

private:
    std::shared_ptr<FeedTask> m_feed;
    std::unique_ptr<MicrophoneStream> m_stream;
};

class FileTask final : public SpeechRecognizerTask {
public:
    explicit FileTask(std::shared_ptr<Relay> relay) : m_relay(std::move(relay)) {}
    ~FileTask() override { m_relay->cancelled = true; }
    void endAudio() override {}

private:
    std::shared_ptr<Relay> m_relay;
};

class LinuxSpeechRecognizer final : public SpeechRecognizer {
public:
    // Linux asks nobody: recognition runs on this computer, and the sound
    // server lets any program of the user's session hear the microphone.
    bool authorized() override { return true; }
    void askPermissions(QObject* context, std::function<void(bool)> granted) override
    {
        QTimer::singleShot(0, context, [granted = std::move(granted)] { granted(true); });
    }
    bool isAvailable() override { return SpeechRecognizerDecoder::modelInstalled() && SpeechRecognizerDecoder::libraryLoads(); }
    QString unavailableReason() override
    {
        if (!SpeechRecognizerDecoder::modelInstalled())
            return QStringLiteral("its English model is not installed (package pocketsphinx-en-us)");
        if (!SpeechRecognizerDecoder::libraryLoads())
            return QStringLiteral("its library libpocketsphinx.so.3 cannot be loaded (package libpocketsphinx3)");
        return {};
    }
    bool supportsOnDeviceRecognition() override { return true; }

    std::unique_ptr<SpeechRecognizerTask> listen(const Request& request, QObject* context, Results results,
                                                 QString* error) override
    {
        auto feed = makeFeed(request, context, std::move(results));
        auto task = std::make_unique<MicrophoneTask>(feed);
        auto stream = Microphone::shared().open([feed](const MicrophoneChunk& chunk) {
            const QVector<float> mono = chunk.mono();
            feed->append(mono.constData(), int(mono.size()), chunk.rate);
        }, error);
        if (!stream) return nullptr;
        task->start(std::move(stream));
        return task;
    }

    std::shared_ptr<SpeechRecognizerFeed> recognize(const Request& request, QObject* context, Results results) override
    {
        return makeFeed(request, context, std::move(results));
    }

    std::unique_ptr<SpeechRecognizerTask> recognizeFile(const QString& path, const Request&, QObject* context,
                                                        Results results) override
    {
        auto relay = std::make_shared<Relay>();
        relay->context = context;
        relay->results = std::move(results);
        std::thread([path, report = reportTo(relay)] { report(transcribeFile(path), true); }).detach();
        return std::make_unique<FileTask>(relay);
    }

    std::optional<double> duration(const QString& path) override
    {
        // The header and the data chunk's size are enough; the samples are not needed.
        const auto head = Files::part(path, 0, 64 * 1024);
        if (!head) return std::nullopt;
        const auto wav = SpeechRecognizerAudio::parseWav(head->bytes);
        if (!wav) return std::nullopt;
        return wav->secondsIn(head->fileSize);
    }

private:
    static std::shared_ptr<FeedTask> makeFeed(const Request& request, QObject* context, Results results)
    {
        auto relay = std::make_shared<Relay>();
        relay->context = context;
        relay->results = std::move(results);
        return std::make_shared<FeedTask>(
            relay, SpeechRecognizerDecoder::start(request.partialResults, reportTo(relay), decodedFor(relay)));
    }

    static std::optional<QString> transcribeFile(const QString& path)
    {
        const auto bytes = Files::contents(path);
        if (!bytes) return std::nullopt;
        // Half a second of silence on either side: the decoder settles its
        // levels on the first frames, and a file cut right at the first word
        // loses it otherwise.
        const QVector<int16_t> silence(SpeechRecognizerAudio::rate / 2, 0);
        QVector<int16_t> samples = silence;
        if (const auto wav = SpeechRecognizerAudio::parseWav(*bytes)) {
            SpeechRecognizerAudio::Converter converter(wav->shape);
            samples += converter.push(wav->samples);
            samples += converter.finish();
        } else if (const auto decoded = decodedSound(path)) {
            samples += *decoded;
        } else {
            return std::nullopt;
        }
        samples += silence;
        return SpeechRecognizerDecoder::decodeAll(samples);
    }

    // Any other sound or video (M4A, a video note): its sound as the decoder's
    // samples, through ffmpeg when it is installed. Runs on the file's own thread.
    static std::optional<QVector<int16_t>> decodedSound(const QString& path)
    {
        QProcess ffmpeg;
        ffmpeg.setStandardInputFile(QProcess::nullDevice());
        ffmpeg.setStandardErrorFile(QProcess::nullDevice());
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                                QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                                                QString::number(SpeechRecognizerAudio::rate), QStringLiteral("-f"),
                                                QStringLiteral("s16le"), QStringLiteral("-")});
        if (!ffmpeg.waitForStarted(10000)) return std::nullopt;
        if (!ffmpeg.waitForFinished(120000)) {
            ffmpeg.kill();
            ffmpeg.waitForFinished(5000);
            return std::nullopt;
        }
        if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) return std::nullopt;
        const QByteArray raw = ffmpeg.readAllStandardOutput();
        if (raw.size() < 2) return std::nullopt;
        QVector<int16_t> samples(raw.size() / 2);
        std::memcpy(samples.data(), raw.constData(), size_t(samples.size()) * 2);
        return samples;
    }
};

}  // namespace

std::unique_ptr<SpeechRecognizer> SpeechRecognizer::makeNative()
{
    return std::make_unique<LinuxSpeechRecognizer>();
}
