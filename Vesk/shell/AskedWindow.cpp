#include "shell/AskedWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

AskedWindow::AskedWindow(QObject* parent) : QObject(parent)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    m_watching = true;
    qApp->installEventFilter(this);
}

AskedWindow::~AskedWindow()
{
    if (m_watching) qApp->removeEventFilter(this);
}

void AskedWindow::asked(const std::function<void()>& open)
{
    ++m_asking;
    open();
    --m_asking;
}

bool AskedWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show: {
        if (!watched->isWidgetType()) break;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip) break;
        if (m_asking > 0) {
            m_window = widget;
            break;
        }
        if (!m_window || widget == m_window || !m_window->isVisible()) break;
        // After the window manager has placed the newcomer on top.
        QTimer::singleShot(0, m_window, [window = m_window] {
            window->raise();
            window->activateWindow();
        });
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // The user has taken over: what opens from now on comes forward as usual.
        if (m_asking == 0) m_window = nullptr;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
