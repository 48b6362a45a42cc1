#include "platform/InputMonitor.h"

#include "base/Log.h"
#include "platform/linux/InputMonitorInApp.h"
#include "platform/linux/InputMonitorX11.h"

#include <QGuiApplication>

namespace {

// The desktop-wide watch of an X11 session, else the program's own keyboard.
class LinuxInputMonitor final : public InputMonitor {
public:
    Reach start() override
    {
        if (m_reach != Reach::none) return m_reach;
        QString why = QStringLiteral("not an X11 session");
        // Under Wayland the X server of XWayland sees only its own clients' keys.
        if (qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
            auto* x11 = new InputMonitorX11(this);
            if (x11->start({}, &why)) {
                connect(x11, &InputMonitorX11::changed, this, &LinuxInputMonitor::publish);
                connect(x11, &InputMonitorX11::keyDown, this, &InputMonitor::keyDown);
                connect(x11, &InputMonitorX11::leftButton, this, &InputMonitor::leftButton);
                connect(x11, &InputMonitorX11::leftButtonUp, this, &InputMonitor::leftButtonUp);
                m_held = [x11] { return x11->held(); };
                m_reach = Reach::global;
                return m_reach;
            }
            delete x11;
        }
        auto* inApp = new InputMonitorInApp(this);
        if (inApp->start()) {
            connect(inApp, &InputMonitorInApp::changed, this, &LinuxInputMonitor::publish);
            connect(inApp, &InputMonitorInApp::pressed, this, &InputMonitor::keyDown);
            connect(inApp, &InputMonitorInApp::leftButton, this, &InputMonitor::leftButton);
            connect(inApp, &InputMonitorInApp::leftButtonUp, this, &InputMonitor::leftButtonUp);
            m_held = [inApp] { return inApp->held(); };
            m_reach = Reach::inApp;
            Log::line(QStringLiteral("keys: no desktop-wide key watch (") + why +
                      QStringLiteral("); modifier keys are seen only while the program has the keyboard"));
            return m_reach;
        }
        delete inApp;
        return m_reach;
    }
    Reach reach() const override { return m_reach; }
    Held held() const override { return m_held ? m_held() : Held{}; }

private:
    void publish(Held held)
    {
        Q_EMIT changed(held);
        Q_EMIT flagsChanged(flagsOf(held.keys));
    }

    Reach m_reach = Reach::none;
    std::function<Held()> m_held;
};

}  // namespace

std::unique_ptr<InputMonitor> InputMonitor::makeNative()
{
    return std::make_unique<LinuxInputMonitor>();
}
