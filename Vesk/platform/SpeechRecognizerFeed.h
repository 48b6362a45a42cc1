#pragma once
#include "platform/SpeechRecognizerTask.h"

// A recognition that the caller feeds: mono float samples at the rate they
// were heard, from any thread. Audio given after endAudio is ignored, so a
// tap that still holds the feed may keep appending without harm.
class SpeechRecognizerFeed : public SpeechRecognizerTask {
public:
    virtual void append(const float* mono, int frames, int rate) = 0;
    // Seconds of the audio handed in whose words have not reached the caller
    // yet, on the main thread: a recogniser that falls behind (a busy
    // computer) still has them to decode.
    virtual double backlog() const = 0;
};
