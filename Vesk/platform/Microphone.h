#pragma once
#include "platform/MicrophoneChunk.h"
#include "platform/Service.h"

#include <QString>
#include <functional>
#include <memory>

// A running microphone. Destroying it stops the audio: no chunk comes once
// the destructor has returned.
class MicrophoneStream {
public:
    virtual ~MicrophoneStream() = default;
};

// The default audio input, which dictation and calls share: float samples in
// chunks of 1024 frames, handed over on an audio thread, never the main one.
class Microphone : public Service<Microphone> {
public:
    static std::unique_ptr<Microphone> makeNative();

    static constexpr int chunkFrames = 1024;
    // Called on the audio thread for every chunk.
    using Chunks = std::function<void(const MicrophoneChunk& chunk)>;

    // Whether there is a default audio input at all.
    virtual bool hasInput() = 0;
    // The input's name as the desktop shows it; empty without one.
    virtual QString inputName() { return {}; }
    // Starts hearing the default input. Nothing, with the reason in `error`,
    // when it does not start ("no microphone" when there is none).
    virtual std::unique_ptr<MicrophoneStream> open(Chunks chunks, QString* error) = 0;
    // Asks the system to take the speakers' sound out of what the microphone
    // hears, for the streams opened next. False, with the reason, when it offers none.
    virtual bool setEchoCancellation(bool on, QString* reason) = 0;
    virtual bool echoCancellation() = 0;
};
