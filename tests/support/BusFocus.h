#pragma once
#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

class QDBusMessage;

// What a screen reader is told of the keyboard focus: the focus events
// (object:state-changed:focused) programs send on the accessibility bus, heard
// from outside them. Made after AccessibilityBus; the listener is registered with
// the bus's registry, so programs send these events as they do for a screen reader.
class BusFocus : public QObject {
    Q_OBJECT
public:
    // `sessionAddress`: the session bus AccessibilityBus runs.
    explicit BusFocus(const QString& sessionAddress);
    ~BusFocus() override;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    struct Event {
        Accessibility::Handle element;
        bool focused = false;  // gained (true) or lost
    };
    // The events heard since the last take, oldest first.
    QList<Event> take();
    bool heardAny() const { return !m_heard.isEmpty(); }
    // Waits until every event `owner` sent before this call has come in: a round
    // trip to it, answered after what it sent before.
    bool flush(const QString& owner);

private Q_SLOTS:
    void stateChanged(const QDBusMessage& message);

private:
    QDBusConnection m_bus;
    QList<Event> m_heard;
    QString m_error;
};
