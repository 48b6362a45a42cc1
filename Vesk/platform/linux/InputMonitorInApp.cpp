#include "platform/linux/InputMonitorInApp.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The modifier a key stands for, and whether it is the right-hand Super.
std::optional<std::pair<unsigned, bool>> modifierOf(const QKeyEvent& event)
{
    const quint32 sym = event.nativeVirtualKey();  // the keysym under X11 and Wayland
    switch (event.key()) {
    case Qt::Key_Shift: return std::pair{unsigned(InputMonitor::shift), false};
    case Qt::Key_Control: return std::pair{unsigned(InputMonitor::control), false};
    case Qt::Key_Alt: return std::pair{unsigned(InputMonitor::alt), false};
    case Qt::Key_Super_L: return std::pair{unsigned(InputMonitor::super), false};
    case Qt::Key_Super_R: return std::pair{unsigned(InputMonitor::super), true};
    case Qt::Key_Meta: return std::pair{unsigned(InputMonitor::super), sym == 0xffe8 || sym == 0xffec};
    default: return std::nullopt;
    }
}

}  // namespace

InputMonitorInApp::InputMonitorInApp(QObject* parent) : QObject(parent) {}

bool InputMonitorInApp::start()
{
    if (m_started) return true;
    if (!qGuiApp) return false;
    qGuiApp->installEventFilter(this);
    m_started = true;
    return true;
}

bool InputMonitorInApp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key event the focus widget ignores travels to its parents and passes
        // here again; held keys are a set, so it changes nothing the second time.
        key(static_cast<const QKeyEvent&>(*event));
        // The window gets each press once, before it travels to the focus widget and its parents.
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) keyDown(static_cast<const QKeyEvent&>(*event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        // Seen once per press or release: the window gets it before any widget does.
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() != Qt::LeftButton || !watched->isWindowType()) break;
        if (event->type() == QEvent::MouseButtonPress) Q_EMIT leftButton(mouse.globalPosition().toPoint());
        else Q_EMIT leftButtonUp(mouse.globalPosition().toPoint());
        break;
    }
    case QEvent::ApplicationStateChange:
        if (watched == qGuiApp &&
            static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            releaseAll();
        break;
    default:
        break;
    }
    return false;
}

void InputMonitorInApp::key(const QKeyEvent& event)
{
    if (event.isAutoRepeat()) return;
    const auto modifier = modifierOf(event);
    if (!modifier) return;
    const quint64 id = (quint64(quint32(event.key())) << 32) | event.nativeVirtualKey();
    if (event.type() == QEvent::KeyPress) m_down.insert(id, *modifier);
    else if (event.type() == QEvent::KeyRelease) m_down.remove(id);
    publish();
}

void InputMonitorInApp::keyDown(const QKeyEvent& event)
{
    if (modifierOf(event) || event.key() == Qt::Key_CapsLock || event.key() == Qt::Key_NumLock) return;
    Q_EMIT pressed({event.nativeVirtualKey(), event.text(), InputMonitor::flagsOf(m_held.keys)});
}

void InputMonitorInApp::releaseAll()
{
    m_down.clear();
    publish();
}

void InputMonitorInApp::publish()
{
    InputMonitor::Held now;
    for (const auto& [key, right] : std::as_const(m_down)) {
        now.keys |= key;
        now.rightSuper = now.rightSuper || right;
    }
    if (now == m_held) return;
    m_held = now;
    Q_EMIT changed(now);
}
