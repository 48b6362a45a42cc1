#pragma once
#include <QVector>

// One piece of what the microphone heard: interleaved 32-bit float frames,
// valid only during the call that hands it over.
struct MicrophoneChunk {
    const float* samples = nullptr;
    int frames = 0;
    int channels = 1;
    int rate = 0;

    // The channels averaged frame by frame; a one-channel chunk as it is.
    QVector<float> mono() const;
    // The root mean square of the samples; 0 for none.
    static float rms(const float* samples, int count);
};
