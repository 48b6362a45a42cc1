#pragma once
#include "support/TestHome.h"

#include <QStringList>

namespace TestHome {

// The log's lines past their time stamp ("HH:mm:ss.zzz "), those that start with `prefix`.
inline QStringList logLines(const QString& prefix = {})
{
    QStringList lines;
    for (const QString& line : readLog().split('\n', Qt::SkipEmptyParts))
        if (line.mid(13).startsWith(prefix)) lines << line.mid(13);
    return lines;
}

}  // namespace TestHome
