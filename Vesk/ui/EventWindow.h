#pragma once
#include <QApplication>
#include <QWidget>
#include <QWindow>

// The program's window an event went to, through its widget or its native window: the
// window the user typed or clicked in, which the program's active window may not be yet.
inline QWidget* eventWindow(QObject* receiver)
{
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window();
    if (const auto* handle = qobject_cast<QWindow*>(receiver))
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == handle) return top;
    return nullptr;
}
