#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private D-Bus session bus for one test: a dbus-daemon of our own that
// starts no services, set as DBUS_SESSION_BUS_ADDRESS. Start it before
// anything in the process asks for the session bus.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();

    bool ok() const { return !m_address.isEmpty(); }
    QString error() const { return m_error; }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};
