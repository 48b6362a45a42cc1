/*
 * Folds interleaved float samples into one channel or a single level, keeping no state between
 * calls.
 */
#include "platform/MicrophoneChunk.h"

#include <cmath>

QVector<float> MicrophoneChunk::mono() const
{
    QVector<float> out;
    if (!samples || frames <= 0 || channels <= 0) return out;
    out.resize(frames);
    if (channels == 1) {
        std::copy(samples, samples + frames, out.begin());
        return out;
    }
    for (int f = 0; f < frames; ++f) {
        float sum = 0;
        // In stereo, frame 3 reads samples[6] and samples[7].
        for (int c = 0; c < channels; ++c) sum += samples[f * channels + c];
        out[f] = sum / float(channels);
    }
    return out;
}

float MicrophoneChunk::rms(const float* samples, int count)
{
    if (!samples || count <= 0) return 0;
    // Summed in double, so small squares are not lost against a large running total.
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return float(std::sqrt(sum / count));
}
