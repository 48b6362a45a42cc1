/*
 * Takes pictures of an X11 screen by running the external maim program, which is looked up afresh
 * at each call. capture() blocks its caller and returns the PNG bytes read from the child's
 * output, or nothing on any failure. grab() returns at once, lets maim write the file itself and
 * answers through its callback. capture() asks possible() first, while grab() goes straight to the
 * lookup.
 */
#include "platform/ScreenGrab.h"

#include "base/Proc.h"

#include <QProcess>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>

namespace {

class MaimScreenGrab final : public ScreenGrab {
public:
    std::optional<QByteArray> capture(std::optional<quint32> window, int timeoutMs) override
    {
        if (!possible()) return std::nullopt;
        const QString program = QStandardPaths::findExecutable(QStringLiteral("maim"));
        if (program.isEmpty()) return std::nullopt;
        // The picture comes on standard output: no file of the user's screen is left
        // for others to read.
        QStringList arguments{QStringLiteral("--hidecursor"), QStringLiteral("--format=png")};
        // The X window id is passed in decimal; with no window given, maim takes the whole screen.
        if (window) arguments << QStringLiteral("-i") << QString::number(*window);
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(program, arguments);
        if (!child.waitForStarted(timeoutMs)) return std::nullopt;
        QByteArray png;
        // Starting had its own timeoutMs, so with 2000 a call may wait close to 4 seconds in all.
        QDeadlineTimer deadline(timeoutMs);
        while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            // The output must be read while maim runs: it would block on a full pipe and never
            // exit. The floor of 1 ms keeps a negative remaining time from meaning an endless
            // wait.
            child.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            png += child.readAllStandardOutput();
        }
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            // Reaps the killed child, so that QProcess is not destroyed while its process still
            // runs.
            child.waitForFinished(-1);
            return std::nullopt;
        }
        // Picks up what arrived between the last read and the exit.
        png += child.readAllStandardOutput();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || png.isEmpty()) return std::nullopt;
        return png;
    }

    void grab(const QRect& region, const QString& file, std::function<void(const Result&)> done) override
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("maim"));
        if (program.isEmpty()) {
            // Answered later all the same, as a child that fails to start would be.
            QTimer::singleShot(0, [done = std::move(done)] { done({false, -1, QStringLiteral("maim not found")}); });
            return;
        }
        // A region 300 wide and 200 high at (10, 20) becomes "300x200+10+20".
        const QString geometry = QStringLiteral("%1x%2+%3+%4")
                                     .arg(region.width())
                                     .arg(region.height())
                                     .arg(region.x())
                                     .arg(region.y());
        ProcOptions options;
        options.timeoutMs = 30000;
        // The pointer is where the user let go of the drag, or in the middle of an
        // outline: never part of the picture.
        Proc::start(program, {QStringLiteral("--hidecursor"), QStringLiteral("-g"), geometry, file}, options,
                    [done = std::move(done)](const ProcResult& r) {
                        // An exit code counts only for a child that started and ended in time;
                        // otherwise the caller gets -1.
                        done({r.started, r.started && !r.timedOut ? r.exitCode : -1, r.error});
                    });
    }
};

}  // namespace

bool ScreenGrab::possible()
{
    // Both signs must be absent. An unset XDG_SESSION_TYPE passes the first test, so
    // WAYLAND_DISPLAY then decides.
    return qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland")
           && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::unique_ptr<ScreenGrab> ScreenGrab::makeNative()
{
    return std::make_unique<MaimScreenGrab>();
}
