#pragma once
#include "platform/AppRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The apps a paste can go to: the stored target and which running app is Claude.
namespace PasterApps {

using App = AppRegistry::App;

// Where pastes go, in the order the settings picker lists them.
enum class Target { claude, chat, front, clipboard };
QList<Target> targets();
QString rawValue(Target target);
QString label(Target target);
// From the "pasteTarget" setting, read afresh; anything unknown is claude.
Target target();
// The ids that count as the Claude desktop app, as AppRegistry reports apps.
const QStringList& claudeApps();
// The first running app whose id is one of claudeApps().
std::optional<App> claudeApp();
bool isClaude(const App& app);
// The desktop's name for the permission pastes need.
QString permissionName();

}  // namespace PasterApps
