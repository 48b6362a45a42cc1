#pragma once
#include "platform/SpeechRecognizerFeed.h"

#include <memory>
#include <mutex>

// The one thing the microphone's audio thread shares with a call: the
// recognition its chunks go to. The tap takes a reference under the lock and
// appends outside it; the main thread swaps it, ending the old one's audio.
class Ears {
public:
    void set(std::shared_ptr<SpeechRecognizerFeed> request)
    {
        std::shared_ptr<SpeechRecognizerFeed> old;
        {
            std::lock_guard lock(m_lock);
            old = std::exchange(m_request, std::move(request));
        }
        if (old) old->endAudio();
    }
    std::shared_ptr<SpeechRecognizerFeed> request()
    {
        std::lock_guard lock(m_lock);
        return m_request;
    }

private:
    std::mutex m_lock;
    std::shared_ptr<SpeechRecognizerFeed> m_request;
};
