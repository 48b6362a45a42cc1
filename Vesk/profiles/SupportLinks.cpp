/*
 * Supplies the fixed texts and link rows of the support pane and turns a clicked row into an
 * address. target() does not exclude the Feedback row, so a caller has to ask isFeedback() first.
 */
#include "profiles/SupportLinks.h"

#include "app/AppName.h"
#include "platform/AppInfo.h"

namespace SupportLinks {
namespace {

// The maker's pages; configuration of this build.
const QString site = QStringLiteral("https://quindle.example/");

}  // namespace

QList<Link> links()
{
    // The rows appear in this order. `site` ends in a slash, so the paths joined to it must not
    // begin with one.
    return {
        {QStringLiteral("at"), QStringLiteral("X"), QStringLiteral("@quindle"), QStringLiteral("https://x.com/quindle")},
        {QStringLiteral("person.crop.square"), QStringLiteral("LinkedIn"), QStringLiteral("linkedin.com/company/quindle"),
         QStringLiteral("https://www.linkedin.com/company/quindle")},
        {QStringLiteral("globe"), QStringLiteral("Website"), QStringLiteral("quindle.example"), site},
        {QStringLiteral("questionmark.circle"), QStringLiteral("Help"), QStringLiteral("quindle.example/help"),
         site + QStringLiteral("help/")},
        {QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("Feedback"),
         QStringLiteral("quindle.example/feedback"), site + QStringLiteral("feedback/")},
    };
}

QString about()
{
    return AppName::shown()
           + QStringLiteral(" is made by a small independent team. Follow along to see what is new, and tell us what "
                            "you would like next.");
}

QString version()
{
    const QString unknown = QStringLiteral("?");
    // Each part falls back by itself: version 1.2 without a build gives "1.2 (?)".
    return AppInfo::text(QStringLiteral("CFBundleShortVersionString")).value_or(unknown) + QStringLiteral(" (")
           + AppInfo::text(QStringLiteral("CFBundleVersion")).value_or(unknown) + QStringLiteral(")");
}

bool isFeedback(const Link& link)
{
    // The row is recognised by its exact name, so renaming it in links() needs the same change
    // here.
    return link.name == QLatin1String("Feedback");
}

std::optional<QUrl> target(const Link& link)
{
    const QUrl url(link.url, QUrl::StrictMode);
    // Text such as "docs/page" parses as a valid relative address, so validity alone is not
    // enough; a scheme is required too.
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace SupportLinks
