#pragma once
#include "platform/Service.h"

#include <memory>

// Synthetic keys, as if typed on the keyboard, into whichever window has the
// focus (XTest on X11). False when this session cannot send them.
class KeySynth : public Service<KeySynth> {
public:
    static std::unique_ptr<KeySynth> makeNative();

    virtual bool available() = 0;
    // Ctrl+V, the paste key here.
    virtual bool paste() = 0;
    // Backspace, `count` times.
    virtual bool backspaces(int count) = 0;
};
