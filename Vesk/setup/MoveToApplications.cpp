#include "setup/MoveToApplications.h"

#include "base/Log.h"

#include <QCoreApplication>

namespace MoveToApplications {

bool applies(const QString& path)
{
    return path.startsWith(QStringLiteral("/Volumes/")) || path.contains(QStringLiteral("/AppTranslocation/"));
}

void check()
{
    const QString path = QCoreApplication::applicationDirPath();
    if (!applies(path)) return;
    // There is no Applications folder to move into here.
    Log::line(QStringLiteral("move to applications: running from ") + path + QStringLiteral(", left where it is"));
}

}  // namespace MoveToApplications
