#pragma once
#include "platform/Service.h"
#include "platform/WavPlayerSound.h"

#include <QString>
#include <memory>

// Plays WAV files (speech made by the speech process) on the default audio
// output, with level metering. Where the machine has no audio output, the
// sounds play into a null sink that takes as long as the sound lasts, so
// everything waiting for the end of a sound still gets it.
class WavPlayer : public Service<WavPlayer> {
public:
    static std::unique_ptr<WavPlayer> makeNative();

    // A sound ready to start; nothing, with the reason in `error`, when the file
    // cannot be read or is no WAV audio this player understands.
    virtual std::unique_ptr<WavPlayerSound> open(const QString& path, QString* error = nullptr) = 0;
    // Whether a sound would be heard now: the computer has an output to play it on.
    virtual bool hasOutput() { return true; }
};
