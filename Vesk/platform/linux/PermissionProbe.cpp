#include "platform/PermissionProbe.h"

#include "platform/linux/AtSpiStatus.h"
#include "platform/linux/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Screenshots and key watching need an X11 server with XTest and XInput, reached on
// the connection the desktop services share, whatever platform draws our windows.
// Asked once: a session does not change its kind or its server's extensions.
bool x11WithInput()
{
    static const bool answer = [] {
        const std::shared_ptr<X11Connection> x11 = X11Connection::open();
        return x11 && x11->hasExtension("XTEST") && x11->hasExtension("XInputExtension");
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
        connect(&m_atSpi, &AtSpiStatus::answered, this, &PermissionProbe::answered);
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
    // The bus announces the assistive technologies' switch; the X server's
    // extensions stay what they are for the session.
    bool announcesChanges() const override { return true; }
    bool answering() const override { return m_atSpi.asking(); }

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
