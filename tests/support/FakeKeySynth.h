#pragma once
#include "platform/KeySynth.h"

#include <QStringList>
#include <functional>
#include <utility>

// Stands in for synthetic keys for the life of the object: it records them as
// "paste" and "backspace" lines, one a key, and the keyboard's hold as "hold" and
// "release" (only where the test lets it be held).
class FakeKeySynth final : public KeySynth {
public:
    FakeKeySynth() { setForTesting(this); }
    ~FakeKeySynth() override { setForTesting(nullptr); }

    bool can = true;
    bool canHold = false;
    QStringList sent;
    // What a paste line names as pasted, when set: "paste <text>".
    std::function<QString()> pasting;
    // Run once as the keyboard is let go, as the keys it held come in meanwhile.
    std::function<void()> releasing;

    bool available() override { return can; }
    bool paste() override
    {
        if (!can) return false;
        sent << (pasting ? QStringLiteral("paste ") + pasting() : QStringLiteral("paste"));
        return true;
    }
    bool backspaces(int count) override
    {
        if (!can) return false;
        for (int i = 0; i < count; ++i) sent << QStringLiteral("backspace");
        return true;
    }
    bool hold() override
    {
        if (!can || !canHold) return false;
        sent << QStringLiteral("hold");
        return true;
    }
    void release() override
    {
        sent << QStringLiteral("release");
        if (const auto then = std::exchange(releasing, {})) then();
    }
};
