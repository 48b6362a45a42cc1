#pragma once
#include <QString>

// The web places the built-in mission templates point at, kept in one place so
// a moved page or a different postal service is a one-line change.
namespace TemplateSites {

// The raw Markdown changelog of Claude Code, read as is by the "changelog" template.
inline QString changelog()
{
    return QStringLiteral("https://raw.githubusercontent.com/anthropics/claude-code/main/CHANGELOG.md");
}
// The postal service whose tracking page the "package" brief names.
inline QString postal() { return QStringLiteral("usps.com"); }
// The retailers the "price" template searches.
inline QString amazon() { return QStringLiteral("amazon.com"); }
inline QString walmart() { return QStringLiteral("walmart.com"); }

}  // namespace TemplateSites
