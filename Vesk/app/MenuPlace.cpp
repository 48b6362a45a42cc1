/*
 * Names the menu path to the setup checklist, chosen by the current edition on each call.
 */
#include "app/MenuPlace.h"

#include "app/Flavor.h"

QString MenuPlace::setupChecklist()
{
    return Flavor::current() == Flavor::ostrilla ? QStringLiteral("Help \u203A Setup Checklist\u2026")
                                                 : QStringLiteral("the tray menu \u203A Setup Checklist\u2026");
}
