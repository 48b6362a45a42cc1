#pragma once
#include "support/EndsWithTheTest.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

#include <QProcess>
#include <QStringList>

// The program on a test's X server as an X11 session starts it, in `flavor` when one
// is given (the server's edition otherwise); killed when the case ends, however it ends.
struct DesktopProgram {
    QProcess app;

    DesktopProgram(const Xvfb& server, const QStringList& arguments, const QString& flavor = {})
    {
        QProcessEnvironment env = server.programEnvironment();
        if (!flavor.isEmpty()) env.insert(QStringLiteral("VESK_FLAVOR"), flavor);
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTheTest(app);
        app.start(VESK_APP_PATH, arguments);
    }
    ~DesktopProgram()
    {
        app.kill();
        app.waitForFinished();
    }
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;
};
