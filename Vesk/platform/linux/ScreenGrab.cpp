#include "platform/ScreenGrab.h"

#include "base/Proc.h"

#include <QStandardPaths>
#include <QTimer>

namespace {

class MaimScreenGrab final : public ScreenGrab {
public:
    void grab(const QRect& region, const QString& file, std::function<void(const Result&)> done) override
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("maim"));
        if (program.isEmpty()) {
            // Answered later all the same, as a child that fails to start would be.
            QTimer::singleShot(0, [done = std::move(done)] { done({false, -1, QStringLiteral("maim not found")}); });
            return;
        }
        const QString geometry = QStringLiteral("%1x%2+%3+%4")
                                     .arg(region.width())
                                     .arg(region.height())
                                     .arg(region.x())
                                     .arg(region.y());
        ProcOptions options;
        options.timeoutMs = 30000;
        Proc::start(program, {QStringLiteral("-g"), geometry, file}, options,
                    [done = std::move(done)](const ProcResult& r) {
                        done({r.started, r.started && !r.timedOut ? r.exitCode : -1, r.error});
                    });
    }
};

}  // namespace

std::unique_ptr<ScreenGrab> ScreenGrab::makeNative()
{
    return std::make_unique<MaimScreenGrab>();
}
