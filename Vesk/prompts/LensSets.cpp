/*
 * Keeps the set switches as one stored list of names, where a set not listed counts as on.
 */
#include "prompts/LensSets.h"

#include "platform/Defaults.h"

#include <algorithm>

namespace LensSets {

QSet<QString> off()
{
    const QStringList names = Defaults::shared().get(offKey);
    return QSet<QString>(names.begin(), names.end());
}

void setOff(const QSet<QString>& names)
{
    // A QSet has no fixed order; sorted, equal sets store equal lists.
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    Defaults::shared().set(offKey, sorted);
}

bool isOn(const QString& set)
{
    return !off().contains(set);
}

void setOn(const QString& set, bool on)
{
    QSet<QString> names = off();
    if (on) names.remove(set);
    else names.insert(set);
    setOff(names);
}

}  // namespace LensSets
