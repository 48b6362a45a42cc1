#pragma once
#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <optional>

// The audio of a WAV file: its sample format and its PCM frames. Integer PCM
// of 8, 16 or 32 bits and 32-bit float, any rate and channel count.
struct WavPlayerFile {
    QAudioFormat format;
    QByteArray pcm;  // whole frames only

    // Nothing, with the reason, when the bytes are no WAV audio of those kinds.
    static std::optional<WavPlayerFile> parse(const QByteArray& bytes, QString* error = nullptr);

    qint64 frames() const;
    qint64 durationUs() const;
    // One sample, -1 … 1.
    double sample(qint64 frame, int channel) const;
    // The first channel's power over `windowUs` before `atUs`, in decibels
    // (0 full scale, -160 silence or outside the sound).
    double averagePower(qint64 atUs, qint64 windowUs = 50000) const;
    // The same audio in another format: channels copied or dropped, the rate
    // changed by linear interpolation.
    WavPlayerFile convertedTo(const QAudioFormat& target) const;
};
