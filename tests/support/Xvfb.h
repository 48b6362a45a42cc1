#pragma once
#include "support/EndsWithTheTest.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QStandardPaths>
#include <QString>
#include <QTest>
#include <cstdlib>
#include <xcb/xcb.h>

// A private X server for one test, on a display number it picks itself; with
// `startWithWindowManager`, openbox manages it (EWMH: client list, active window,
// moves and resizes). A test that finds neither skips, saying so.
class Xvfb {
public:
    // `screen` as Xvfb takes it ("320x200x24").
    bool start(const QString& screen = QStringLiteral("1280x1024x24"))
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            m_missing = QStringLiteral("no Xvfb");
            return false;
        }
        // -noreset: a server that resets when its last client goes drops a client
        // still connecting at that moment ("cannot open display"). -r: no key repeats,
        // which a typing program held up under load between a press and its release
        // would otherwise type.
        endsWithTheTest(m_process);
        m_process.start(program, {"-displayfd", "1", "-noreset", "-r", "-nolisten", "tcp", "-screen", "0", screen});
        // A bound on the server's first answer; nothing waits for time to pass.
        if (!QTest::qWaitFor([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 60000)) {
            m_missing = QStringLiteral("Xvfb did not start");
            return false;
        }
        const QString number = QString::fromUtf8(m_process.readLine()).trimmed();
        if (number.isEmpty()) {
            m_missing = QStringLiteral("Xvfb did not start");
            return false;
        }
        m_display = QLatin1Char(':') + number;
        return true;
    }

    // The server and openbox on it, ready once openbox has announced itself.
    bool startWithWindowManager(const QString& screen = QStringLiteral("1280x1024x24"))
    {
        return start(screen) && startWindowManager();
    }

    // openbox on the running server, taking in the windows already there.
    bool startWindowManager()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty()) {
            m_missing = QStringLiteral("no openbox");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_wm.setProcessEnvironment(env);
        m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTheTest(m_wm);
        m_wm.start(program, {QStringLiteral("--sm-disable")});
        if (!QTest::qWaitFor([&] { return managed() || m_wm.state() == QProcess::NotRunning; }, 60000) || !managed()
            || !managesNewWindows()) {
            m_missing = QStringLiteral("openbox did not start");
            return false;
        }
        return true;
    }

    ~Xvfb()
    {
        for (QProcess* p : {&m_wm, &m_process}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            p->waitForFinished();
        }
    }
    QString display() const { return m_display; }
    // The environment the program starts in on this server, as on a user's desktop.
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", m_display);
        env.insert("VESK_FLAVOR", "tromble");
        return env;
    }
    // Starts the program on this server, its errors passed through to the test's output.
    bool startProgram(QProcess& app, const QString& path, const QStringList& arguments = {}) const
    {
        app.setProcessEnvironment(programEnvironment());
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTheTest(app);
        app.start(path, arguments);
        return app.waitForStarted();
    }
    // Why start failed, for the skip message.
    QString missing() const { return m_missing; }

private:
    // Whether a window manager named itself on the root window (_NET_SUPPORTING_WM_CHECK).
    bool managed() const
    {
        xcb_connection_t* c = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        bool yes = false;
        if (c && !xcb_connection_has_error(c)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            const char name[] = "_NET_SUPPORTING_WM_CHECK";
            auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
            if (atom && atom->atom) {
                auto* prop = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                yes = prop && xcb_get_property_value_length(prop) == 4;
                std::free(prop);
            }
            std::free(atom);
        }
        if (c) xcb_disconnect(c);
        return yes;
    }

    // openbox names itself before it has finished starting, and a window mapped in
    // between is never managed: a probe window shows when new windows are taken.
    bool managesNewWindows() const
    {
        xcb_connection_t* c = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (!c || xcb_connection_has_error(c)) {
            if (c) xcb_disconnect(c);
            return false;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const char name[] = "_NET_CLIENT_LIST";
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t list = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        const auto listed = [&](xcb_window_t id) {
            auto* prop = xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, list, XCB_ATOM_WINDOW, 0, 1024),
                                                nullptr);
            bool found = false;
            if (prop) {
                const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(prop));
                for (int i = 0; i < xcb_get_property_value_length(prop) / 4; ++i) found = found || ids[i] == id;
            }
            std::free(prop);
            return found;
        };
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        // Mapped again until taken: a map that came too early is lost, not queued.
        const bool taken = QTest::qWaitFor([&] {
            xcb_map_window(c, probe);
            xcb_flush(c);
            return QTest::qWaitFor([&] { return listed(probe); }, 200);
        }, 60000);
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        const bool gone = QTest::qWaitFor([&] { return !listed(probe); }, 60000);
        xcb_disconnect(c);
        return taken && gone;
    }

    QProcess m_process;
    QProcess m_wm;
    QString m_display;
    QString m_missing;
};

// Starts the server (with openbox when `managed`) or skips the test, saying why.
#define VESK_XVFB_OR_SKIP(server, ...)                                                       \
    if (!(server).start(__VA_ARGS__)) GTEST_SKIP() << (server).missing().toStdString()
#define VESK_MANAGED_XVFB_OR_SKIP(server, ...)                                                            \
    if (!(server).startWithWindowManager(__VA_ARGS__)) GTEST_SKIP() << (server).missing().toStdString()
