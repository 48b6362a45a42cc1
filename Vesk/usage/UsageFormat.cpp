/*
 * Words the figures of a usage report: counts, shares, reset times and project names, and the
 * comparison of locally counted requests with those /usage printed. The comparison is the longest
 * path: the two request counts are picked out of the notes of the limits reading, set against the
 * report's own counts, and the largest gap decides the wording, icon and tint. Results depend on
 * the environment too: the locale, the clock, the home folder and the login name.
 */
#include "usage/UsageFormat.h"

#include "app/Clock.h"
#include "app/Dates.h"
#include "app/AppName.h"
#include "base/Time.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace UsageFormat {
namespace {

const QChar kDot(0x00B7);  // the middle dot /usage puts between the parts of a note

// Blanks, tabs and other spaces; never a line break.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Line breaks at the ends are kept, unlike with QString::trimmed().
QString trimBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from))) ++from;
    while (to > from && isBlank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

// The pattern admits an optional sign and ASCII digits only, so the blanks toLongLong would
// tolerate are refused. A number too large for 64 bits passes the pattern but fails the conversion
// and gives nothing.
std::optional<qint64> decimal(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

// The engine names a project after its folder, every character but letters,
// digits and "-" written as "-": /home/jo gives "-home-jo", followed by "-"
// where a folder inside it goes on.
QString homeKey()
{
    QString key = QDir::homePath();
    // Only ASCII letters and digits survive, hence the second test: isLetterOrNumber() alone would
    // also keep accented letters.
    for (QChar& c : key)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-')) c = QLatin1Char('-');
    // The closing "-" keeps "-home-jo-" from matching inside "-home-john-".
    return key + QLatin1Char('-');
}

QString loginName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QFileInfo(QDir::homePath()).fileName() : user;
}

}  // namespace

QString grouped(qint64 n)
{
    return QLocale().toString(n);
}

// Rounded for narrow places: 850 stays "850", 45300 gives "45k" and 1234567 gives "1.2M".
// Thousands carry no decimal.
QString shortText(qint64 n)
{
    if (n >= 1000000000) return QString::asprintf("%.1fB", double(n) / 1e9);
    if (n < 1000) return QString::number(n);
    if (n < 1000000) return QString::asprintf("%.0fk", double(n) / 1e3);
    return QString::asprintf("%.1fM", double(n) / 1e6);
}

QString pct(qint64 part, qint64 whole)
{
    if (whole < 1) return QStringLiteral("0%");
    const double share = double(part) / double(whole) * 100.0;
    // Keeps a small but real share from reading as none: 3 of 400 is 0.75 and gives "<1%", while 0
    // of 400 gives "0%".
    if (share < 1 && part > 0) return QStringLiteral("<1%");
    return QString::number(qint64(std::round(share))) + QLatin1Char('%');
}

// Without a parsed moment the reading's own wording is used, or an empty string if that is missing
// as well.
QString resets(const UsageReport::Window& window)
{
    if (!window.resetsAt) {
        if (window.resets.isEmpty()) return {};
        return QStringLiteral("Resets ") + window.resets;
    }
    const QDateTime now = Time::now().toLocalTime();
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*window.resetsAt * 1000.0))).toLocalTime();
    // Both times were made local first, so this compares calendar days as the user sees them. At
    // 23:50 a reset at 00:10 is therefore given as a day and time, not as 20 minutes.
    if (moment.date() != now.date()) {
        return QStringLiteral("Resets ") + Clock::dayTimeIn(moment, Dates::Region::current().uses24);
    }
    // Part minutes are dropped, and a moment already past today counts as 0 rather than negative.
    // 135 minutes become "2 hr 15 min".
    const qint64 minutes = std::max<qint64>(0, now.msecsTo(moment) / 60000);
    if (minutes < 60) return QStringLiteral("Resets in %1 min").arg(minutes);
    return QStringLiteral("Resets in %1 hr %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString project(const QString& key)
{
    static const QString agents = QStringLiteral("-agents-");
    // Tested before the home folder is shortened: whatever precedes the marker is thrown away, so
    // "-home-jo-agents-topic-x" becomes the application's name, ": " and "topic x".
    if (const qsizetype at = key.indexOf(agents); at >= 0) {
        QString rest = key.mid(at + agents.size());
        rest.replace(QStringLiteral("topic-"), QStringLiteral("topic "));
        return AppName::shown() + QStringLiteral(": ") + rest;
    }
    QString name = key;
    name.replace(QStringLiteral("-Users-") + loginName() + QLatin1Char('-'), QStringLiteral("~/"));
    name.replace(homeKey(), QStringLiteral("~/"));
    static const QString worktrees = QStringLiteral("--claude-worktrees-");
    if (const qsizetype at = name.indexOf(worktrees); at >= 0)
        name = name.left(at) + QStringLiteral(" (worktree ") + name.mid(at + worktrees.size()) + QLatin1Char(')');
    // Works only after the home prefix has become "~/". With home /home/jo,
    // "-home-jo-repos-app--claude-worktrees-fix" turns into "~/repos-app--claude-worktrees-fix",
    // then "~/repos-app (worktree fix)", and ends as "app (worktree fix)".
    name.remove(QStringLiteral("~/repos-"));
    return name;
}

// Finds the note for one window and reads its request count. For "24h", the note "Last 24h · 1,234
// requests · …" splits into pieces of which the second is "1,234 requests"; cutting the word and
// the comma leaves 1234.
std::optional<qint64> usageRequests(const std::optional<QStringList>& notes, const QString& window)
{
    if (!notes || notes->isEmpty()) return std::nullopt;
    const QString prefix = QStringLiteral("Last ") + window + QStringLiteral(" ") + kDot;
    for (const QString& note : *notes) {
        if (!note.startsWith(prefix)) continue;
        QStringList pieces;
        for (const QString& piece : note.split(kDot, Qt::SkipEmptyParts)) pieces << trimBlanks(piece);
        static const QString requests = QStringLiteral(" requests");
        // The first note with the right prefix settles the matter: if its second piece is not a
        // request count, later notes are not tried.
        if (pieces.size() < 2 || !pieces.at(1).endsWith(requests)) return std::nullopt;
        QString count = pieces.at(1).chopped(requests.size());
        count.remove(QLatin1Char(','));
        return decimal(count);
    }
    return std::nullopt;
}

// Four outcomes, tried in order: no local counts, no counts from /usage, equal counts, and a
// difference. Both windows must be present on both sides before anything is compared, so one
// missing count makes the whole check undecided.
TieOut requestsTieOut(const UsageReport& report)
{
    using Tint = TieOut::Tint;
    if (!report.requests_24h || !report.requests_7d)
        return {QStringLiteral("Requests not counted"), QStringLiteral("questionmark.circle"),
                QStringLiteral("The token scan gave no request counts."), Tint::secondary};
    const qint64 here24 = *report.requests_24h;
    const qint64 here7 = *report.requests_7d;
    const QString counts = grouped(here24) + QStringLiteral(" in 24 h, ") + grouped(here7) + QStringLiteral(" in 7 d");

    const auto notes = report.limits ? report.limits->notes : std::nullopt;
    // Without a limits reading there are no notes, so no counts.
    const auto there24 = usageRequests(notes, QStringLiteral("24h"));
    const auto there7 = usageRequests(notes, QStringLiteral("7d"));
    if (!there24 || !there7)
        return {QStringLiteral("Requests: ") + counts + QStringLiteral(". Not checked against /usage"),
                QStringLiteral("questionmark.circle"),
                QStringLiteral("The last limits reading came without /usage's own request counts. Press Check now."),
                Tint::secondary};

    struct Mismatch {
        QString span;
        qint64 here, there;
    };
    // Holds only the windows that differ, so one that agrees is not mentioned in the text.
    QList<Mismatch> mismatches;
    if (here24 != *there24) mismatches << Mismatch{QStringLiteral("24 h"), here24, *there24};
    if (here7 != *there7) mismatches << Mismatch{QStringLiteral("7 d"), here7, *there7};
    if (mismatches.isEmpty())
        return {QStringLiteral("Requests tie out with /usage: ") + counts, QStringLiteral("checkmark.seal"),
                QStringLiteral("Counted as of the /usage reading, and /usage counted the same."), Tint::secondary};

    QStringList parts;
    qint64 gap = 0;
    for (const Mismatch& m : mismatches) {
        parts << grouped(m.here) + QStringLiteral(" here, ") + grouped(m.there) + QStringLiteral(" there in ") + m.span;
        // The gap is the larger of the two differences, not their sum: 120 against 118 and 900
        // against 899 give 2, which stays in the mild wording below.
        gap = std::max<qint64>(gap, std::llabs(m.here - m.there));
    }
    const QString joined = parts.join(QStringLiteral("; "));
    // A gap of 1 or 2 is put down to requests finishing between the two readings; from 3 on it is
    // shown as a real mismatch, in orange.
    if (gap >= 3)
        return {QStringLiteral("Requests don't match /usage: ") + joined, QStringLiteral("exclamationmark.triangle"),
                QStringLiteral("Both count this computer's transcripts as of the /usage reading and should agree. "
                               "More than a request or two apart is a bug hunt, not a caption."),
                Tint::orange};
    return {QStringLiteral("Requests within ") + QString::number(gap) + QStringLiteral(" of /usage: ") + joined,
            QStringLiteral("clock"),
            QStringLiteral("Both count this computer's transcripts as of the /usage reading, a second or two apart, "
                           "so a request finishing in between lands on one side only. Press Check now to read both again."),
            Tint::secondary};
}

}  // namespace UsageFormat
