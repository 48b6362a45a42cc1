#pragma once
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Starts xdotool on the test's X server; false when it is not installed.
inline bool startXdotool(QProcess& p, const QString& display, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (program.isEmpty()) return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    return true;
}

// Types, clicks and finds windows on a test's X server as a user would, through
// xdotool (a real child). False when it is not installed or fails.
inline bool xdotool(const QString& display, const QStringList& args)
{
    QProcess p;
    return startXdotool(p, display, args) && p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

// A click of the left button at a point of the screen.
inline bool clickAt(const QString& display, QPoint at)
{
    return xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")});
}

// The same, with the test's event loop turning meanwhile: the program under test
// takes each key as it comes, while the typing goes on, as it would for a person.
inline bool xdotoolLive(const QString& display, const QStringList& args)
{
    QProcess p;
    if (!startXdotool(p, display, args) || !p.waitForStarted(20000)) return false;
    const bool done = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What xdotool printed, trimmed; empty when it failed.
inline QString xdotoolOutput(const QString& display, const QStringList& args)
{
    QProcess p;
    if (!startXdotool(p, display, args) || !p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Brings the window of this class to the front and waits (bounded) until it has
// the keyboard. The window manager names the active window at once, but a client
// that takes focus itself does so only when it gets to the manager's message:
// keys typed before then go nowhere.
inline bool focusWindowOfClass(const QString& display, const QString& windowClass)
{
    // The class also names windows that cannot be activated (a client's group leader),
    // and a manager still starting refuses the request: each is tried again until one takes.
    QStringList ids;
    return QTest::qWaitFor([&] {
        ids = xdotoolOutput(display, {"search", "--sync", "--class", windowClass}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : std::as_const(ids))
            if (xdotool(display, {"windowactivate", "--sync", id})) break;
        return QTest::qWaitFor([&] { return ids.contains(xdotoolOutput(display, {"getwindowfocus"})); }, 2000);
    }, 20000);
}

inline bool haveXdotool() { return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(); }
