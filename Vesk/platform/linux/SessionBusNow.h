#pragma once
#include <QDBusConnection>

// The session bus that DBUS_SESSION_BUS_ADDRESS names now, else Qt's default one. Qt's
// default connection, and the address libdbus read first, stay with the first bus for
// the life of the process: a service made afresh reaches the bus named when it is made.
QDBusConnection sessionBusNow();
