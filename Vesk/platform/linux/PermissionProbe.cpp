#include "platform/PermissionProbe.h"

#include "platform/linux/AtSpiStatus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace {

// Whether the X server this program draws on has the extension.
bool hasExtension(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_query_extension(connection, uint16_t(qstrlen(name)), name);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    free(reply);
    return present;
}

// Screenshots and key watching need an X11 session whose server offers XTest and
// XInput. Asked once: a session does not change its kind or its server's extensions.
bool x11WithInput()
{
    static const bool answer = [] {
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
        // XWayland serves only X clients: other applications' windows and keys stay out of reach.
        if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")) return false;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return false;
        return hasExtension(connection, "XTEST") && hasExtension(connection, "XInputExtension");
    }();
    return answer;
}

// The first of the desktops' settings programs that is installed, started on its own.
bool startFirst(const QList<QStringList>& commands)
{
    for (const QStringList& command : commands) {
        const QString program = QStandardPaths::findExecutable(command.first());
        if (program.isEmpty()) continue;
        if (QProcess::startDetached(program, command.mid(1))) return true;
    }
    return false;
}

class LinuxPermissionProbe final : public PermissionProbe {
public:
    LinuxPermissionProbe()
    {
        connect(&m_atSpi, &AtSpiStatus::changed, this, &PermissionProbe::changed);
        m_atSpi.refresh();
    }

    bool accessibility() override
    {
        // The answer of the last question; the next one is on its way.
        m_atSpi.refresh();
        return m_atSpi.enabled();
    }
    bool screenCapture() override { return x11WithInput(); }
    bool inputMonitoring() override { return x11WithInput(); }

    void requestAccessibility() override { m_atSpi.enable(); }

    bool openSettings(Pane pane) override
    {
        switch (pane) {
        case Pane::accessibility:
            return startFirst({{"gnome-control-center", "universal-access"},
                               {"systemsettings", "kcm_access"},
                               {"xfce4-accessibility-settings"},
                               {"mate-at-properties"},
                               {"cinnamon-settings", "accessibility"}});
        case Pane::screenCapture:
        case Pane::inputMonitoring:
            return startFirst({{"gnome-control-center"}, {"systemsettings"}, {"xfce4-settings-manager"},
                               {"mate-control-center"}, {"cinnamon-settings"}});
        }
        return false;
    }

    void relaunchAfterExit() override
    {
        // Waits for this process to be gone, so the new one does not find it
        // running and hand its launch over to it.
        QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\""),
             QCoreApplication::applicationFilePath(), QString::number(QCoreApplication::applicationPid())});
    }

private:
    AtSpiStatus m_atSpi;
};

}  // namespace

std::unique_ptr<PermissionProbe> PermissionProbe::makeNative()
{
    return std::make_unique<LinuxPermissionProbe>();
}
