/*
 * Writes a bus configuration into the given folder, starts dbus-daemon on it and hands back the
 * address the daemon prints.
 */
#include "BusDaemon.h"

#include "base/Files.h"

#include <QStandardPaths>

QString startBusDaemon(QProcess& daemon, const QString& dir, const QString& type, const QString& services)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) return {};
    const QString config = dir + QLatin1Char('/') + type + QStringLiteral(".conf");
    // The three values go in with one arg call, so a percent sign inside the folder's path is not
    // taken for a placeholder.
    Files::writeAtomic(config, QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>%2</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  %3
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(dir, type, services).toUtf8());
    daemon.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    // Output can arrive in pieces, so this waits for a whole line; it stops when the daemon exits
    // or stays silent for ten seconds.
    while (daemon.waitForReadyRead(10000) && !daemon.canReadLine()) {}
    return QString::fromUtf8(daemon.readLine()).trimmed();
}
