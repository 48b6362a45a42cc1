#include "ui/CaretRest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace {
CaretRest* latest = nullptr;
}

CaretRest* CaretRest::current() { return latest; }

CaretRest::CaretRest(QGuiApplication* app)
    : QObject(app), m_flashMs(QGuiApplication::styleHints()->cursorFlashTime()), m_before(latest)
{
    latest = this;
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(defaultQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] { blink(false); });
    connect(app, &QGuiApplication::applicationStateChanged, this, &CaretRest::follow);
    app->installEventFilter(this);
    follow(QGuiApplication::applicationState());
}

CaretRest::~CaretRest()
{
    if (latest == this) latest = m_before;
}

bool CaretRest::blinking() const
{
    return QGuiApplication::styleHints()->cursorFlashTime() > 0;
}

bool CaretRest::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
            m_quiet.start();
            // After the event: a change of the rate reaches every text field at once,
            // and one in the middle of a key's or a click's handling lost it.
            if (!blinking()) QMetaObject::invokeMethod(this, [this] { blink(m_quiet.isActive()); }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

void CaretRest::follow(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    if (active) m_quiet.start();
    else m_quiet.stop();
    blink(active);
}

void CaretRest::blink(bool on)
{
    // Line edits and text edits follow the hint's change at once: their blink
    // timers stop, leaving the caret shown.
    const int ms = on ? m_flashMs : 0;
    if (QGuiApplication::styleHints()->cursorFlashTime() != ms) QGuiApplication::styleHints()->setCursorFlashTime(ms);
    if (m_resting == !on) return;
    m_resting = !on;
    Q_EMIT restingChanged(m_resting);
}
