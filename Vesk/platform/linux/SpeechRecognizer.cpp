#include "platform/SpeechRecognizer.h"

#include "base/Files.h"
#include "platform/linux/SpeechRecognizerAudio.h"
#include "platform/linux/SpeechRecognizerDecoder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <thread>

namespace {

using Audio = SpeechRecognizerAudio::Shape;
using SpeechRecognizerAudio::SampleFormat;

// Carries results from a decoder's thread to the main thread, where they go to
// the caller while its task and its context object live.
struct Relay {
    QPointer<QObject> context;
    SpeechRecognizer::Results results;
};

SpeechRecognizerDecoder::Report reportTo(const std::shared_ptr<Relay>& relay)
{
    return [relay](const std::optional<QString>& text, bool isFinal) {
        QObject* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(app, [relay, text, isFinal] {
            if (relay->context && relay->results) relay->results(text, isFinal);
        }, Qt::QueuedConnection);
    };
}

std::optional<SampleFormat> formatOf(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8: return SampleFormat::uint8;
    case QAudioFormat::Int16: return SampleFormat::int16;
    case QAudioFormat::Int32: return SampleFormat::int32;
    case QAudioFormat::Float: return SampleFormat::float32;
    default: return std::nullopt;
    }
}

class MicrophoneTask final : public SpeechRecognizerTask {
public:
    MicrophoneTask(std::shared_ptr<Relay> relay, std::shared_ptr<SpeechRecognizerDecoder> decoder,
                   std::unique_ptr<QAudioSource> source, QIODevice* input, const Audio& shape)
        : m_relay(std::move(relay)), m_decoder(std::move(decoder)), m_source(std::move(source)), m_input(input),
          m_converter(shape)
    {
        QObject::connect(m_input, &QIODevice::readyRead, m_source.get(), [this] { take(); });
    }
    ~MicrophoneTask() override
    {
        m_relay->results = nullptr;
        m_decoder->cancel();
        if (m_source) m_source->stop();
    }
    void endAudio() override
    {
        if (!m_source) return;
        take();
        m_source->stop();
        m_source.reset();
        m_decoder->feed(m_converter.finish());
        m_decoder->end();
    }

private:
    void take()
    {
        if (!m_source) return;
        m_decoder->feed(m_converter.push(m_input->readAll()));
    }

    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<SpeechRecognizerDecoder> m_decoder;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input;  // owned by m_source
    SpeechRecognizerAudio::Converter m_converter;
};

class FileTask final : public SpeechRecognizerTask {
public:
    explicit FileTask(std::shared_ptr<Relay> relay) : m_relay(std::move(relay)) {}
    ~FileTask() override { m_relay->results = nullptr; }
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
    bool isAvailable() override { return SpeechRecognizerDecoder::modelInstalled(); }
    bool supportsOnDeviceRecognition() override { return true; }

    std::unique_ptr<SpeechRecognizerTask> listen(const Request& request, QObject* context, Results results,
                                                 QString* error) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            if (error) *error = QStringLiteral("no microphone");
            return nullptr;
        }
        QAudioFormat wanted;
        wanted.setSampleRate(SpeechRecognizerAudio::rate);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        const QAudioFormat format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        const auto sampleFormat = formatOf(format.sampleFormat());
        if (!sampleFormat || format.channelCount() < 1 || format.sampleRate() < 1000) {
            if (error) *error = QStringLiteral("the microphone has no usable sample format");
            return nullptr;
        }
        auto source = std::make_unique<QAudioSource>(device, format);
        QIODevice* input = source->start();
        if (!input || source->error() != QAudio::NoError) {
            if (error) *error = QStringLiteral("the microphone did not start (error %1)").arg(int(source->error()));
            return nullptr;
        }
        auto relay = std::make_shared<Relay>(Relay{context, std::move(results)});
        auto decoder = SpeechRecognizerDecoder::start(request.partialResults, reportTo(relay));
        return std::make_unique<MicrophoneTask>(relay, decoder, std::move(source), input,
                                                Audio{format.sampleRate(), format.channelCount(), *sampleFormat});
    }

    std::unique_ptr<SpeechRecognizerTask> recognizeFile(const QString& path, const Request&, QObject* context,
                                                        Results results) override
    {
        auto relay = std::make_shared<Relay>(Relay{context, std::move(results)});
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
    static std::optional<QString> transcribeFile(const QString& path)
    {
        const auto bytes = Files::contents(path);
        if (!bytes) return std::nullopt;
        const auto wav = SpeechRecognizerAudio::parseWav(*bytes);
        if (!wav) return std::nullopt;
        SpeechRecognizerAudio::Converter converter(wav->shape);
        // Half a second of silence on either side: the decoder settles its
        // levels on the first frames, and a file cut right at the first word
        // loses it otherwise.
        const QVector<int16_t> silence(SpeechRecognizerAudio::rate / 2, 0);
        QVector<int16_t> samples = silence;
        samples += converter.push(wav->samples);
        samples += converter.finish();
        samples += silence;
        return SpeechRecognizerDecoder::decodeAll(samples);
    }
};

}  // namespace

std::unique_ptr<SpeechRecognizer> SpeechRecognizer::makeNative()
{
    return std::make_unique<LinuxSpeechRecognizer>();
}
