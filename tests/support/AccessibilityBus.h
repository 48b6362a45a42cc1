#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private session bus for one test that, unlike SessionBus, starts the
// desktop's accessibility services on demand from the system's session service
// folders: asking org.a11y.Bus starts the bus launcher, which starts the
// accessibility bus and its registry. Assistive technologies are switched on
// (org.a11y.Status IsEnabled), so toolkits started afterwards publish their
// trees. Set as DBUS_SESSION_BUS_ADDRESS; start it before anything in the
// process asks for the session bus. Services it started end with it.
class AccessibilityBus {
public:
    // `display`: the X server the launcher and its children see. With `switchOn`
    // false the bus runs but the switch stays off, as on a desktop that never turned
    // it on: a program then publishes its tree only when told to regardless
    // (QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
    explicit AccessibilityBus(const QString& display, bool switchOn = true);
    ~AccessibilityBus();

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};
