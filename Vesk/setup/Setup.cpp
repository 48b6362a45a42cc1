#include "setup/Setup.h"

#include "agents/Vesk.h"

#include <QFileInfo>

namespace Setup {

bool found(const QString& name)
{
    return found(name, Vesk::path());
}

bool found(const QString& name, const QString& path)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return false;
    for (const QString& folder : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QFileInfo file(folder + QLatin1Char('/') + name);
        if (file.isFile() && file.isExecutable()) return true;
    }
    return false;
}

}  // namespace Setup
