#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// Keeps the computer from sleeping while idle, for as long as a hold lasts.
class KeepAwake : public Service<KeepAwake> {
public:
    static std::unique_ptr<KeepAwake> makeNative();

    // Takes a hold named by `why`; the id is never 0, also when the system
    // refused (that is logged once, not reported: callers follow their switch).
    virtual quint32 hold(const QString& why) = 0;
    // Lets a hold go; an unknown id does nothing.
    virtual void release(quint32 id) = 0;
};
