#pragma once
#include "platform/SpeechRecognizerTask.h"

// A recognition that the caller feeds: mono float samples at the rate they
// were heard, from any thread. Audio given after endAudio is ignored, so a
// tap that still holds the feed may keep appending without harm.
class SpeechRecognizerFeed : public SpeechRecognizerTask {
public:
    virtual void append(const float* mono, int frames, int rate) = 0;
};
