/*
 * Appends dated UTC lines to a log file under the user's state folder, making the folder when
 * needed and opening the file anew for each line.
 */
#include "ToolLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ToolLog::path()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative setting counts as unset, as the base directory rules say.
    if (!QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/vesk-maps/vesk-maps.log");
}

void ToolLog::line(const QString& text)
{
    const QString file = path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // A log that cannot be opened is skipped silently; the caller carries on.
    if (!out.open(QIODevice::Append | QIODevice::Text)) return;
    out.write((QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
}
