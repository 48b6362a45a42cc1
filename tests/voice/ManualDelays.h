#pragma once
#include "voice/VoiceDictation.h"

#include <QList>
#include <QPointer>

// Delays that fire only when the test says so: no test waits for real time.
class ManualDelays {
public:
    struct Pending {
        int ms;
        QPointer<QObject> context;
        std::function<void()> then;
        bool fired = false;
    };
    QList<std::shared_ptr<Pending>> pending;

    VoiceDelay delay()
    {
        return [this](int ms, QObject* context, std::function<void()> then) {
            pending.append(std::make_shared<Pending>(Pending{ms, context, std::move(then)}));
        };
    }
    // Fires the n-th delay asked for (as a timer would: not after its context is gone).
    void fire(int n)
    {
        auto p = pending.at(n);
        if (p->fired) return;
        p->fired = true;
        if (p->context) p->then();
    }
    void fireAll()
    {
        for (int i = 0; i < pending.size(); ++i) fire(i);
    }
};
