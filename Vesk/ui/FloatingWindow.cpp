#include "ui/FloatingWindow.h"

#include "platform/AppInfo.h"
#include "platform/AppRegistry.h"
#include "platform/Workspaces.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

namespace FloatingWindow {

namespace {

struct Remembered {
    AppRegistry* registry;
    AppRegistry::App app;
};

// The last app other than this one that was in front.
std::optional<Remembered>& lastOther()
{
    static std::optional<Remembered> app;
    return app;
}

void remember(AppRegistry& apps)
{
    const auto front = apps.frontmost();
    if (front && front->pid != QCoreApplication::applicationPid()) lastOther() = Remembered{&apps, *front};
}

// Follows the front app from the first floating window on, so the keyboard can go back to it.
void watchFront()
{
    static QPointer<AppRegistry> watched;
    AppRegistry& apps = AppRegistry::shared();
    if (watched == &apps) return;
    watched = &apps;
    remember(apps);
    QObject::connect(&apps, &AppRegistry::frontmostChanged, &apps, [&apps] { remember(apps); });
}

}  // namespace

Qt::WindowFlags flags(const Style& style)
{
    Qt::WindowFlags f = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (!style.frame) f |= Qt::FramelessWindowHint;
    if (style.outsideManager) f |= Qt::X11BypassWindowManagerHint;
    if (style.clickThrough) f |= Qt::WindowTransparentForInput;
    return f;
}

void prepare(QWidget* window, const Style& style)
{
    window->setWindowFlags(flags(style));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    if (style.translucent) window->setAttribute(Qt::WA_TranslucentBackground);
}

void show(QWidget* window)
{
    // The native window first, so the workspace hint is set before it is mapped.
    watchFront();
    window->winId();
    if (!(window->windowFlags() & Qt::X11BypassWindowManagerHint)) Workspaces::shared().showOnAll(window->windowHandle());
    window->show();
    window->raise();
}

void handFocusBack()
{
    watchFront();
    AppRegistry& apps = AppRegistry::shared();
    const auto front = apps.frontmost();
    if (!front || front->pid != QCoreApplication::applicationPid()) return;
    const auto before = lastOther();
    if (before && before->registry == &apps && apps.isRunning(before->app.pid)) apps.activate(before->app);
}

}  // namespace FloatingWindow
