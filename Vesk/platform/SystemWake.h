#pragma once
#include "platform/Service.h"

#include <QObject>
#include <functional>
#include <memory>

// The computer woke from sleep. On Linux: logind's PrepareForSleep(false) on the system bus.
class SystemWake : public Service<SystemWake> {
public:
    static std::unique_ptr<SystemWake> makeNative();

    // Calls `woke` on the main thread after every wake, until `context` goes.
    virtual void observe(QObject* context, std::function<void()> woke) = 0;
};
