/*
 * Stateless helpers that place a window, bring it up and tell whether it is in use.
 */
#include "ui/SingleWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace SingleWindow {

void centre(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void bringForward(QWidget* window)
{
    // Only the minimised bit is cleared, so a window that was also maximised comes back maximised.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

bool inFront(const QWidget* window)
{
    // A null window counts as not in front.
    return window && window->isVisible() && window->isActiveWindow()
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace SingleWindow
