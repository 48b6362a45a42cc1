#pragma once
#include "platform/Service.h"

#include <memory>

// Synthetic keys, as if typed on the keyboard, into whichever window has the
// focus (XTest on X11). False when this session cannot send them. The input
// monitor reports the Backspaces and paste keys sent here as the program's own.
class KeySynth : public Service<KeySynth> {
public:
    static std::unique_ptr<KeySynth> makeNative();

    virtual bool available() = 0;
    // Ctrl+V, the paste key here.
    virtual bool paste() = 0;
    // Backspace, `count` times.
    virtual bool backspaces(int count) = 0;

    // Takes the keyboard from whichever window has it: what the user types from now
    // on reaches no application (the input monitor reports it as withheld). Every key
    // typed before the hold has been reported by the input monitor by the time a call
    // queued on the main thread after hold() runs. False when it cannot be taken.
    virtual bool hold() = 0;
    // Lets the keyboard go: the keys sent while it was held go out first, then the
    // ones the user typed meanwhile, in the order typed.
    virtual void release() = 0;
};
