#pragma once
#include <QProcess>
#include <QString>

// A dbus-daemon of the test's own, of `type` ("session", "accessibility"), listening in
// `dir`, where it also keeps its configuration. `services` is the configuration's line for
// what it starts on demand ("" for nothing). Returns its address, empty when it gave none.
QString startBusDaemon(QProcess& daemon, const QString& dir, const QString& type, const QString& services = {});
