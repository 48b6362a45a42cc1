/*
 * Starts a private dbus-daemon and points DBUS_SESSION_BUS_ADDRESS at it once it has given its
 * address; on failure the variable stays as it was and the error text says why.
 */
#include "SessionBus.h"

#include "BusDaemon.h"

#include <QStandardPaths>

SessionBus::SessionBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed (scripts/setup installs it)");
        return;
    }
    // No service folders: nothing on this machine is started on demand.
    const QString line = startBusDaemon(m_daemon, m_dir.path(), QStringLiteral("session"));
    if (line.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(m_daemon.readAllStandardError());
        return;
    }
    m_address = line;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

SessionBus::~SessionBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // Ten seconds to end by itself, then it is killed; the last wait collects it.
        if (!m_daemon.waitForFinished(10000)) m_daemon.kill();
        m_daemon.waitForFinished();
    }
}
