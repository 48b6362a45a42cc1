#pragma once
#include "platform/CalendarAccess.h"

#include <QPointer>

// Stands in for the calendar permission for the life of the object: the test
// sets the status and answers a request when it likes.
class FakeCalendarAccess final : public CalendarAccess {
public:
    explicit FakeCalendarAccess(Status status = Status::notDetermined) : current(status) { setForTesting(this); }
    ~FakeCalendarAccess() override { setForTesting(nullptr); }

    Status current;
    int requests = 0;
    int settingsOpened = 0;

    Status status() override { return current; }
    void requestFullAccess(QObject* context, std::function<void()> done) override
    {
        ++requests;
        m_context = context;
        m_done = std::move(done);
    }
    bool openSettings() override
    {
        ++settingsOpened;
        return true;
    }

    // The platform answers the open request, the status now being `status`.
    void answer(Status status)
    {
        current = status;
        if (m_context && m_done) std::exchange(m_done, {})();
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_done;
};
