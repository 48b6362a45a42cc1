/*
 * Translates the paste target between its stored text, its enum value and its label, and picks
 * Claude out of the running apps. Nothing is cached from the settings or the app list, so a change
 * shows at the next call.
 */
#include "paste/PasterApps.h"

#include "app/AppName.h"
#include "paste/ClaudeAppSettings.h"
#include "platform/ClaudeMatch.h"
#include "platform/Defaults.h"

namespace PasterApps {

QList<Target> targets()
{
    return {Target::claude, Target::chat, Target::front, Target::clipboard};
}

QString rawValue(Target target)
{
    switch (target) {
    case Target::claude: return QStringLiteral("claude");
    case Target::chat: return QStringLiteral("chat");
    case Target::front: return QStringLiteral("front");
    case Target::clipboard: return QStringLiteral("clipboard");
    }
    // Reached just by a number outside the enum; the cases above cover its four values.
    return {};
}

QString label(Target target)
{
    switch (target) {
    case Target::claude: return QStringLiteral("Claude's message box (%1's Chat if Claude is closed)").arg(AppName::shown());
    case Target::chat: return QStringLiteral("%1's Chat").arg(AppName::shown());
    case Target::front: return QStringLiteral("The app in front");
    case Target::clipboard: return QStringLiteral("Clipboard (you press Ctrl+V where you want it)");
    }
    return {};
}

Target target()
{
    const QString stored = Defaults::shared().get(ClaudeAppSettings::pasteTarget);
    // The search runs over targets(), so a new target left out of that list would be read back as
    // claude.
    for (Target t : targets())
        if (rawValue(t) == stored) return t;
    return Target::claude;
}

const QStringList& claudeApps()
{
    static const QStringList apps{ClaudeMatch::appId};
    return apps;
}

bool isClaude(const App& app)
{
    // An app reported without an id is refused before the list is searched.
    return !app.id.isEmpty() && claudeApps().contains(app.id);
}

std::optional<App> claudeApp()
{
    for (const App& app : AppRegistry::shared().running())
        if (isClaude(app)) return app;
    return std::nullopt;
}

QString permissionName()
{
    return QStringLiteral("Accessibility");
}

}  // namespace PasterApps
