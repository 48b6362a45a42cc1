#pragma once
#include "platform/Service.h"

#include <QObject>
#include <functional>
#include <memory>

// Whether this program may read the user's calendar events. Linux asks no
// permission for it: the answer is always full access.
class CalendarAccess : public Service<CalendarAccess> {
public:
    enum class Status { notDetermined, restricted, denied, fullAccess, writeOnly };

    static std::unique_ptr<CalendarAccess> makeNative();

    virtual Status status() = 0;
    // Asks for full access; `done` runs once, later, on the thread of `context`.
    virtual void requestFullAccess(QObject* context, std::function<void()> done) = 0;
    // Opens the desktop's settings where calendar access is allowed; false when none could be opened.
    virtual bool openSettings() = 0;
};
