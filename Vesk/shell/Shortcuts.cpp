#include "shell/Shortcuts.h"

#include "app/Navigation.h"
#include "shell/MenuContent.h"
#include "ui/EventWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace Shortcuts {
namespace {

std::function<void()>& settingsOpener()
{
    static std::function<void()> open = [] { Navigation::shared().openSettings(); };
    return open;
}

std::function<void()>& quitter()
{
    static std::function<void()> quit = [] { MenuContent::live().quit(); };
    return quit;
}

bool withCtrl(const QKeyEvent* key, int which)
{
    Qt::KeyboardModifiers held = key->modifiers();
    held.setFlag(Qt::KeypadModifier, false);
    return key->key() == which && held == Qt::ControlModifier;
}

bool opensSettings(const QKeyEvent* key)
{
    return withCtrl(key, Qt::Key_Comma);
}

class EscMonitor final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (opensSettings(key)) {
            // From any window of the program, and from the tray menu while it is open.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            settingsOpener()();
            return true;
        }
        if (withCtrl(key, Qt::Key_Q)) {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            quitter()();
            return true;
        }
        if (key->key() != Qt::Key_Escape) return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        // An open menu or pop-up takes its own Esc.
        if (QApplication::activePopupWidget()) return false;
        // The window the key was typed in: the active one by the program's reckoning can
        // still be the one the user just left (a window that took the keyboard a moment
        // before), and Esc would close that one instead.
        QWidget* window = eventWindow(watched);
        if (!window) window = QApplication::activeWindow();
        if (!window || !closesOnEsc(window)) return false;
        window->close();
        return true;
    }
};

QObject*& monitor()
{
    static QObject* m = nullptr;
    return m;
}

}  // namespace

void install()
{
    if (monitor() || !QCoreApplication::instance()) return;
    monitor() = new EscMonitor(QCoreApplication::instance());
    monitor()->setObjectName(QStringLiteral("esc-monitor"));
    QCoreApplication::instance()->installEventFilter(monitor());
}

void setSettingsOpenerForTesting(std::function<void()> open)
{
    settingsOpener() = open ? std::move(open) : [] { Navigation::shared().openSettings(); };
}

void setQuitterForTesting(std::function<void()> quit)
{
    quitter() = quit ? std::move(quit) : [] { MenuContent::live().quit(); };
}

bool installed()
{
    return monitor() != nullptr;
}

bool closesOnEsc(const QWidget* window)
{
    if (!window || !window->isWindow()) return false;
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    if (flags.testFlag(Qt::FramelessWindowHint)) return false;
    // Without customising, a window gets the window manager's title bar and close button.
    if (flags.testFlag(Qt::CustomizeWindowHint))
        return flags.testFlag(Qt::WindowTitleHint) && flags.testFlag(Qt::WindowCloseButtonHint);
    return true;
}

}  // namespace Shortcuts
