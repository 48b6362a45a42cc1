/*
 * Looks the name up once, on the first call, and keeps it.
 */
#include "app/AppName.h"

#include "app/Flavor.h"
#include "platform/AppInfo.h"

QString AppName::shown()
{
    static const QString name = AppInfo::text(QStringLiteral("CFBundleName")).value_or(Flavor::current().name());
    return name;
}
