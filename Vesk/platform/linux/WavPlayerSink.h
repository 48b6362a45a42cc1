#pragma once
#include "platform/WavPlayerFile.h"
#include "platform/WavPlayerSound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <memory>

// A sound played on an audio output through QAudioSink, fed from memory. Audio
// in a format the device does not take is converted to the device's own.
class WavPlayerSink final : public WavPlayerSound {
    Q_OBJECT
public:
    WavPlayerSink(const QString& path, const QAudioDevice& device, WavPlayerFile file, QObject* parent = nullptr);
    ~WavPlayerSink() override;

    void play() override;
    void stop() override;
    bool isPlaying() const override;
    double averagePower() const override;

private:
    void changed(QAudio::State state);

    QAudioDevice m_device;
    WavPlayerFile m_file;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    bool m_playing = false;
};
