#include "shell/AppIcon.h"

#include "base/Log.h"
#include "platform/AppInfo.h"

#include <QApplication>
#include <QFileInfo>

namespace AppIcon {

QString path()
{
    const auto folder = AppInfo::resourcesFolder();
    if (!folder) return {};
    const QString file = *folder + QStringLiteral("/vesk.svg");
    return QFileInfo(file).isFile() ? file : QString();
}

QIcon load()
{
    const QString file = path();
    return file.isEmpty() ? QIcon() : QIcon(file);
}

void install()
{
    const QIcon icon = load();
    if (icon.isNull()) Log::line(QStringLiteral("app: no icon in the resources folder; windows show none"));
    QApplication::setWindowIcon(icon);
}

}  // namespace AppIcon
