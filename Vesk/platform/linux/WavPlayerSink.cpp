/*
 * Plays a parsed WAV from memory through a QAudioSink made at play(), and emits finished() once
 * when the audio drains or the device fails, but not after stop().
 */
#include "platform/linux/WavPlayerSink.h"

WavPlayerSink::WavPlayerSink(const QString& path, const QAudioDevice& device, WavPlayerFile file, QObject* parent)
    : WavPlayerSound(path, parent), m_device(device), m_file(std::move(file))
{
    // Converted before the buffer is filled, as the sink is opened with m_file.format and must be
    // fed matching bytes.
    if (!m_device.isFormatSupported(m_file.format)) m_file = m_file.convertedTo(m_device.preferredFormat());
    m_buffer.setData(m_file.pcm);
}

WavPlayerSink::~WavPlayerSink()
{
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
    }
}

void WavPlayerSink::play()
{
    // The sink is kept after the end or a stop, so each object plays only once.
    if (m_sink) return;
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(m_device, m_file.format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &WavPlayerSink::changed);
    // Set before start(), since changed() ignores states while this is false.
    m_playing = true;
    m_sink->start(&m_buffer);
}

void WavPlayerSink::changed(QAudio::State state)
{
    if (!m_playing) return;
    // Idle once the buffer is drained; stopped with an error when the device
    // went away. Both end the sound, so no one waits for it any longer.
    const bool drained = state == QAudio::IdleState && m_buffer.atEnd();
    const bool broken = state == QAudio::StoppedState && m_sink->error() != QAudio::NoError;
    if (!drained && !broken) return;
    m_playing = false;
    // Disconnected first, so the state change caused by stop() does not come back here.
    m_sink->disconnect(this);
    m_sink->stop();
    Q_EMIT finished();
}

void WavPlayerSink::stop()
{
    m_playing = false;
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
    }
}

bool WavPlayerSink::isPlaying() const
{
    return m_playing;
}

double WavPlayerSink::averagePower() const
{
    if (!m_playing || !m_sink) return -160.0;
    return m_file.averagePower(m_sink->processedUSecs());
}
