#include "platform/linux/ModifierKeysInApp.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// The modifier a key stands for, and whether it is the right-hand Super.
std::optional<std::pair<unsigned, bool>> modifierOf(const QKeyEvent& event)
{
    const quint32 sym = event.nativeVirtualKey();  // the keysym under X11 and Wayland
    switch (event.key()) {
    case Qt::Key_Shift: return std::pair{unsigned(ModifierKeys::shift), false};
    case Qt::Key_Control: return std::pair{unsigned(ModifierKeys::control), false};
    case Qt::Key_Alt: return std::pair{unsigned(ModifierKeys::alt), false};
    case Qt::Key_Super_L: return std::pair{unsigned(ModifierKeys::super), false};
    case Qt::Key_Super_R: return std::pair{unsigned(ModifierKeys::super), true};
    case Qt::Key_Meta: return std::pair{unsigned(ModifierKeys::super), sym == 0xffe8 || sym == 0xffec};
    default: return std::nullopt;
    }
}

}  // namespace

ModifierKeysInApp::ModifierKeysInApp(QObject* parent) : QObject(parent) {}

bool ModifierKeysInApp::start()
{
    if (m_started) return true;
    if (!qGuiApp) return false;
    qGuiApp->installEventFilter(this);
    m_started = true;
    return true;
}

bool ModifierKeysInApp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key event the focus widget ignores travels to its parents and passes
        // here again; held keys are a set, so it changes nothing the second time.
        key(static_cast<const QKeyEvent&>(*event));
        break;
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

void ModifierKeysInApp::key(const QKeyEvent& event)
{
    if (event.isAutoRepeat()) return;
    const auto modifier = modifierOf(event);
    if (!modifier) return;
    const quint64 id = (quint64(quint32(event.key())) << 32) | event.nativeVirtualKey();
    if (event.type() == QEvent::KeyPress) m_down.insert(id, *modifier);
    else if (event.type() == QEvent::KeyRelease) m_down.remove(id);
    publish();
}

void ModifierKeysInApp::releaseAll()
{
    m_down.clear();
    publish();
}

void ModifierKeysInApp::publish()
{
    ModifierKeys::Held now;
    for (const auto& [key, right] : std::as_const(m_down)) {
        now.keys |= key;
        now.rightSuper = now.rightSuper || right;
    }
    if (now == m_held) return;
    m_held = now;
    Q_EMIT changed(now);
}
