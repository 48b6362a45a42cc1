#include "settings/view/SettingsPanes.h"

#include <QHash>

namespace SettingsPanes {
namespace {
QHash<int, Factory>& factories()
{
    static QHash<int, Factory> table;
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

}  // namespace SettingsPanes
