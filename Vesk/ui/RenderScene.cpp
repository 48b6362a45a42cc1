#include "ui/RenderScene.h"

bool RenderScene::matches(const QString& base) const
{
    switch (match) {
    case Match::exact: return base == name;
    case Match::prefix: return base.startsWith(name);
    case Match::anything: return true;
    }
    return false;
}

QString RenderScene::title() const
{
    if (match == Match::prefix && (name.endsWith(QLatin1Char('-')) || name.endsWith(QLatin1Char(':'))))
        return name.chopped(1);
    return name;
}
