/*
 * Keeps two tables of widget factories, one by pane and one by row slot; adding under a used key
 * replaces the earlier factory, and looking up an unknown key gives an empty one.
 */
#include "settings/view/SettingsPanes.h"

#include <QHash>

namespace SettingsPanes {
namespace {
// Made on the first call, so an area can register even during static initialisation.
QHash<int, Factory>& factories()
{
    static QHash<int, Factory> table;
    return table;
}
QHash<QString, Factory>& rows()
{
    static QHash<QString, Factory> table;
    return table;
}
}  // namespace

void add(SettingsPane pane, Factory factory)
{
    factories().insert(int(SettingsPane::Value(pane)), std::move(factory));
}

Factory factory(SettingsPane pane)
{
    return factories().value(int(SettingsPane::Value(pane)));
}

void addRow(const QString& slot, Factory factory) { rows().insert(slot, std::move(factory)); }

Factory row(const QString& slot) { return rows().value(slot); }

}  // namespace SettingsPanes
