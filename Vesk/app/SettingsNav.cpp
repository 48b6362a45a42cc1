#include "app/SettingsNav.h"

namespace SettingsNav {

std::optional<SettingsPane>& first()
{
    static std::optional<SettingsPane> pane;
    return pane;
}

}  // namespace SettingsNav
