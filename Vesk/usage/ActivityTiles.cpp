/*
 * Turns a decoded ActivityReport into the texts of the Activity section. The functions keep no
 * state of their own and read nothing but the report, the app's name and the locale, so the same
 * report gives the same texts while those stay put. Plain counts go through formatted and token
 * totals through UsageFormat::shortText. A text that makes no sense for a report comes back as
 * nothing, which leaves it to the caller to drop the line.
 */
#include "usage/ActivityTiles.h"

#include "app/Dates.h"
#include "app/AppName.h"
#include "usage/UsageFormat.h"
#include "agents/ModelChoices.h"

#include <QLocale>

namespace ActivityTiles {
namespace {

const QString kDash = QStringLiteral("\u2013");

// Groups digits the way the default locale does: 12345 reads "12,345" in American English.
QString formatted(qint64 n)
{
    return QLocale().toString(n);
}

}  // namespace

// The first of each pair is the value that a report's period is compared with (savedLine tests for
// "all"), so it must not be translated or reworded; the second is free text.
const QList<std::pair<QString, QString>>& periods()
{
    static const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("all"), QStringLiteral("All")},
        {QStringLiteral("30"), QStringLiteral("30 days")},
        {QStringLiteral("7"), QStringLiteral("7 days")},
    };
    return rows;
}

// An empty optional shows as a dash. The test is on the optional and not on its value, so a peak
// hour of 0 still shows as midnight.
QList<Tile> tiles(const ActivityReport& r)
{
    const QString app = AppName::shown();
    return {
        {QStringLiteral("Sessions"), formatted(r.sessions),
         QStringLiteral("Yours, not counting ") + app + QStringLiteral("'s limit checks (see below)")},
        {QStringLiteral("Messages"), formatted(r.messages),
         QStringLiteral("Counted like Claude's card: every line in a transcript, yours and Claude's. One reply often takes 2 or more lines.")},
        {QStringLiteral("Tokens"), UsageFormat::shortText(r.tokens_once),
         QStringLiteral("Input plus output, each reply counted once. Claude's card counts ") +
             UsageFormat::shortText(r.tokens_claude) + QStringLiteral(": see below.")},
        {QStringLiteral("Active days"), QString::number(r.active_days), QString()},
        {QStringLiteral("Peak hour"), r.peak_hour ? hour(*r.peak_hour) : kDash, QStringLiteral("The hour most sessions started")},
        {QStringLiteral("Favorite model"), r.favorite ? ModelChoices::pretty(*r.favorite) : kDash,
         QStringLiteral("Most tokens, each reply counted once")},
    };
}

std::optional<QString> checksNote(const ActivityReport& r)
{
    if (!r.checks || *r.checks < 1) return std::nullopt;
    const QString app = AppName::shown();
    // sessions already leaves the checks out, so they are added back to reach the card's figure:
    // 120 sessions and 30 checks read "150 sessions: 120 yours + 30". A missing check_messages
    // counts as 0 lines.
    return QStringLiteral("Claude's card counts **") + formatted(r.sessions + *r.checks) + QStringLiteral("** sessions: ") +
           formatted(r.sessions) + QStringLiteral(" yours + ") + formatted(*r.checks) + QStringLiteral(" of ") + app +
           QStringLiteral("'s own limit checks (0 tokens each, saved before Sep 27, when ") + app +
           QStringLiteral(" stopped saving them). Messages leave out their ") + formatted(r.check_messages.value_or(0)) +
           QStringLiteral(" lines.");
}

QString tokenNote(const ActivityReport& r)
{
    return QStringLiteral("Claude's card shows **") + UsageFormat::shortText(r.tokens_claude) +
           QStringLiteral("** tokens here. It adds a reply's tokens once for every line the reply is written on (thinking, text and each tool use get their own line), so most replies count twice or more. ") +
           AppName::shown() + QStringLiteral(" counts each reply once, the way that ties out with /usage.");
}

std::optional<QString> savedLine(const ActivityReport& r)
{
    if (!r.saved_until || r.period != QLatin1String("all")) return std::nullopt;
    return QStringLiteral("Up to ") + *r.saved_until + QStringLiteral(": Claude Code's own saved stats (its counting, ") +
           UsageFormat::shortText(r.saved_tokens) + QStringLiteral(" tokens).");
}

QString hour(qint64 h)
{
    // The cast can wrap, so the range test below looks at h itself: 4294967299 would become 3 as
    // an int and pass for a real hour, but reads "4294967299:00".
    const QTime time(int(h), 0);
    if (h < 0 || h > 23 || !time.isValid()) return QString::number(h) + QStringLiteral(":00");
    return QLocale().toString(time, Dates::hourPattern());
}

// False while there is no report, and also for a report of another period.
bool matches(const std::optional<ActivityReport>& report, const QString& period)
{
    return report && report->period == period;
}

}  // namespace ActivityTiles
