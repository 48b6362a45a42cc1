#include "platform/CalendarAccess.h"

#include <QTimer>

namespace {

// Calendars on Linux are files and services of the user's own; no permission stands in between.
class LinuxCalendarAccess final : public CalendarAccess {
public:
    Status status() override { return Status::fullAccess; }

    void requestFullAccess(QObject* context, std::function<void()> done) override
    {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(); });
    }

    bool openSettings() override { return false; }
};

}  // namespace

std::unique_ptr<CalendarAccess> CalendarAccess::makeNative() { return std::make_unique<LinuxCalendarAccess>(); }
