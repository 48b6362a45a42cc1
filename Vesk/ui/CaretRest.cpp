#include "ui/CaretRest.h"

#include <QGuiApplication>
#include <QStyleHints>

CaretRest::CaretRest(QGuiApplication* app) : QObject(app), m_flashMs(QGuiApplication::styleHints()->cursorFlashTime())
{
    connect(app, &QGuiApplication::applicationStateChanged, this, &CaretRest::follow);
    follow(QGuiApplication::applicationState());
}

void CaretRest::follow(Qt::ApplicationState state)
{
    // Line edits and text edits follow the hint's change at once: their blink
    // timers stop, leaving the caret shown.
    QGuiApplication::styleHints()->setCursorFlashTime(state == Qt::ApplicationActive ? m_flashMs : 0);
}
