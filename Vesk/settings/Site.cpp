/*
 * Builds the addresses of the web site, its feedback page and a feedback mail, and hands them to
 * the desktop to open. Building is kept apart from opening: page, feedbackPage and message only
 * return an address, while open, feedback and compose act on one. A site page that doesn't open is
 * passed over silently, but both feedback routes go through openOrSay, which logs and alerts when
 * no program takes a valid link.
 */
#include "settings/Site.h"

#include "app/AppName.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "platform/Alerts.h"
#include "platform/Workspace.h"
#include "profiles/SupportLinks.h"

#include <QSysInfo>
#include <QUrlQuery>

namespace {

// Feedback asked for where no program opens the link: said in the log and to the
// user, with the address to write to, rather than nothing at all.
void openOrSay(const QUrl& url, const QString& what)
{
    // An invalid address ends here without a word, before the desktop is asked; a valid one ends
    // here once it has opened.
    if (!url.isValid() || Workspace::shared().openUrl(url)) return;
    // The path of a mailto link is the bare address; the whole link would drag the subject and
    // body into the alert.
    const QString shown = url.scheme() == QLatin1String("mailto") ? url.path() : url.toString();
    Log::line(QStringLiteral("feedback: nothing opened ") + url.scheme() + QStringLiteral(" links; ") + what);
    Alerts::shared().post({QStringLiteral("Nothing here opens ") + what,
                           QStringLiteral("No program on this computer opens ") + url.scheme()
                               + QStringLiteral(" links. Send your feedback to ") + shown + QStringLiteral("."),
                           {QStringLiteral("OK")}},
                          [](int) {});
}

}  // namespace

namespace Site {

QString root()
{
    return QStringLiteral("https://quindle.example/");
}

QUrl page(const QString& path)
{
    // Strict parsing makes a path with a forbidden character, such as a space, give an invalid
    // address instead of a silently corrected one.
    return QUrl(root() + path, QUrl::StrictMode);
}

void open(const QString& path)
{
    const QUrl url = page(path);
    if (url.isValid()) Workspace::shared().openUrl(url);
}

QString threeNumbers(const QVersionNumber& version)
{
    // Missing parts already read as 0, so qMax only matters for negative ones. 14.5 gives
    // "14.5.0", and a fourth part is dropped.
    return QStringLiteral("%1.%2.%3")
        .arg(qMax(version.majorVersion(), 0))
        .arg(qMax(version.minorVersion(), 0))
        .arg(qMax(version.microVersion(), 0));
}

QVersionNumber systemVersion()
{
    return QVersionNumber::fromString(QSysInfo::productVersion());
}

QUrl feedbackPage(const QVersionNumber& system)
{
    QUrl url(root() + QStringLiteral("feedback/"), QUrl::StrictMode);
    if (!url.isValid()) return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app"), SupportLinks::version());
    // The key keeps the name the site reads, whatever the system.
    query.addQueryItem(QStringLiteral("macos"), threeNumbers(system));
    url.setQuery(query);
    return url;
}

void feedback()
{
    openOrSay(feedbackPage(systemVersion()), QStringLiteral("the feedback page"));
}

}  // namespace Site

namespace Feedback {

QString address()
{
    return Flavor::current() == Flavor::ostrilla ? QStringLiteral("ostrilla@quindle.example")
                                                 : QStringLiteral("feedback@quindle.example");
}

QString body(const QString& systemName)
{
    // The version line's word is fixed, whatever the edition.
    return QStringLiteral("\n\n\n---\nTromble ") + SupportLinks::version() + QStringLiteral("\n") + systemName
           + QStringLiteral("\n");
}

QUrl message(const QString& systemName)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), AppName::shown() + QStringLiteral(" feedback"));
    // Subject and body travel as query items, which leaves the path holding only the address that
    // openOrSay shows.
    query.addQueryItem(QStringLiteral("body"), body(systemName));
    url.setQuery(query);
    return url;
}

void compose()
{
    openOrSay(message(QSysInfo::prettyProductName()), QStringLiteral("a mail for feedback"));
}

}  // namespace Feedback
