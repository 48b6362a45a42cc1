#pragma once

// One running recognition, of the microphone or of a file. Destroying it
// cancels it: no result comes after that.
class SpeechRecognizerTask {
public:
    virtual ~SpeechRecognizerTask() = default;

    // No more audio comes: the recogniser finishes with what it has heard and
    // reports its final result.
    virtual void endAudio() = 0;
};
