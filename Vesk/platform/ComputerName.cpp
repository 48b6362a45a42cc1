#include "platform/ComputerName.h"

#include <QStringList>

QString ComputerName::prettyIn(const QString& machineInfo)
{
    QString found;
    for (const QString& raw : machineInfo.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("PRETTY_HOSTNAME="))) continue;
        QString value = line.mid(16);
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
            const QChar quote = value.front();
            value = value.mid(1, value.size() - 2);
            if (quote == u'"') {
                // Inside double quotes a backslash keeps the next character as it is.
                QString plain;
                for (qsizetype i = 0; i < value.size(); ++i) {
                    if (value.at(i) == u'\\' && i + 1 < value.size()) ++i;
                    plain += value.at(i);
                }
                value = plain;
            }
        }
        found = value.trimmed();  // a later assignment wins, as in the shell
    }
    return found;
}
