/*
 * Checks the texts made from usage data: shortened numbers, percentages, reset times, project
 * names, and the verdict on whether local request counts agree with those in the /usage notes.
 * Most tests are tables of input and exact expected text, chosen around the points where rounding
 * or wording changes. The last two belong together: usageRequests reads a count out of the note
 * lines, and requestsTieOut compares such counts with the scan's. Reset times and project names
 * also depend on surroundings, so those tests set the clock and the USER variable first.
 */
#include "app/AppName.h"
#include "usage/UsageFormat.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace UsageFormat;
using Tint = TieOut::Tint;

TEST(UsageFormat, ShortNumbers)
{
    // Numbers below 1000, negative ones included, are printed in full. The unit is chosen before
    // rounding, so 999,999 is still in thousands and becomes "1000k", not "1.0M". Thousands round
    // to whole numbers (1499 to 1k, 1500 to 2k); millions and billions keep one decimal.
    const std::vector<std::pair<qint64, QString>> cases{
        {0, "0"},          {999, "999"},         {-5, "-5"},          {-123456, "-123456"},
        {1000, "1k"},      {1499, "1k"},         {1500, "2k"},        {999999, "1000k"},
        {1000000, "1.0M"}, {1234567, "1.2M"},    {999999999, "1000.0M"}, {1000000000, "1.0B"},
        {2750000000, "2.8B"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(shortText(n), text) << n;
}

TEST(UsageFormat, ShortNumbersIgnoreTheUsersLocale)
{
    // A default-constructed QLocale copies the current default, which is put back below so that
    // later tests in this process don't run in German. With German rules the decimal sign would be
    // a comma.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(shortText(1234567), "1.2M");
    QLocale::setDefault(before);
}

TEST(UsageFormat, Percentages)
{
    struct Case {
        qint64 part, whole;
        QString text;
    };
    // A whole of zero or less gives "0%" instead of a division. A positive share under one percent
    // reads "<1%": 5 of 1000 is 0.5%. Halves round away from zero, so 2.5% becomes 3% and -0.5%
    // becomes -1%. Nothing is capped at 100%.
    const std::vector<Case> cases{
        {5, 0, "0%"},      {5, -3, "0%"},       {0, 1000, "0%"},      {5, 1000, "<1%"},  {15, 1000, "2%"},
        {25, 1000, "3%"},  {995, 1000, "100%"}, {1, 3, "33%"},        {2000, 1000, "200%"}, {-5, 1000, "-1%"},
    };
    for (const Case& c : cases) EXPECT_EQ(pct(c.part, c.whole), c.text) << c.part << "/" << c.whole;
}

TEST(UsageFormat, ResetTexts)
{
    // Friday 11 December 2026, 10:00 in Paris.
    const QDateTime now(QDate(2026, 12, 11), QTime(10, 0), Qt::LocalTime);
    // resets() is given no time, so the expected texts hold only while the clock stands at this
    // moment.
    FakeClock clock(now);
    // Seconds relative to now, turned into the absolute epoch time that a window holds.
    auto at = [&](qint64 seconds) { return double(now.toSecsSinceEpoch() + seconds); };
    struct Case {
        const char* name;
        UsageReport::Window window;
        QString text;
    };
    // A reset time wins over the window's own words, so "x" never shows. The calendar day decides
    // the form, not the distance: 14 hours ahead is already Saturday and gets a weekday, and 11
    // hours back is Thursday. Within today the remaining time is cut to whole minutes (59 min 59 s
    // gives 59) and a time already past gives 0.
    const std::vector<Case> cases{
        {"no time, no words", {"w", 1, "", std::nullopt}, ""},
        {"no time", {"w", 1, "Dec 12 at 3pm", std::nullopt}, "Resets Dec 12 at 3pm"},
        {"passed today", {"w", 1, "x", at(-30)}, "Resets in 0 min"},
        {"under a minute", {"w", 1, "x", at(59)}, "Resets in 0 min"},
        {"just under an hour", {"w", 1, "x", at(59 * 60 + 59)}, "Resets in 59 min"},
        {"an hour", {"w", 1, "x", at(3600)}, "Resets in 1 hr 0 min"},
        {"an hour and a bit", {"w", 1, "x", at(61 * 60 + 30)}, "Resets in 1 hr 1 min"},
        {"later today", {"w", 1, "x", at(2 * 3600 + 5 * 60)}, "Resets in 2 hr 5 min"},
        {"with a fraction", {"w", 1, "x", at(120) + 0.75}, "Resets in 2 min"},
        {"tomorrow", {"w", 1, "x", at(14 * 3600 + 5 * 60 + 30)}, "Resets Sat 12:05 AM"},
        {"next Tuesday afternoon", {"w", 1, "x", at(4 * 86400 + 5 * 3600 + 5 * 60)}, "Resets Tue 3:05 PM"},
        {"yesterday", {"w", 1, "x", at(-11 * 3600)}, "Resets Thu 11:00 PM"},
    };
    for (const Case& c : cases) {
        // The locale may put a narrow space before the day period.
        const QString text = resets(c.window).replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(UsageFormat, ProjectNames)
{
    const QString home = QDir::homePath();  // the test's own home
    // Builds the key form of the home folder: each character that is not a letter, a digit or a
    // dash becomes a dash, so /home/me turns into -home-me.
    QString homeKey = home;
    for (QChar& c : homeKey)
        if (!c.isLetterOrNumber() && c != '-') c = '-';
    // Makes keys starting with -Users-jo- count as the home folder too; the joe case shows that
    // the whole name must match.
    qputenv("USER", "jo");
    struct Case {
        QString key;
        QString name;
    };
    // Projects under repos show their bare name, others under home get "~/", and keys outside home
    // stay as they are. Dashes after "~/" remain, since the key no longer tells a slash from a
    // dash. The first worktree marker splits the name and a second stays in the text. In agent
    // folders the dash after "topic" becomes a space.
    const std::vector<Case> cases{
        {"-Users-jo-repos-app", "app"},
        {"-Users-jo-repos-app--claude-worktrees-fix", "app (worktree fix)"},
        {"-Users-jo-code-app", "~/code-app"},
        {"-Users-joe-code-app", "-Users-joe-code-app"},
        {homeKey + "-repos-vesk", "vesk"},
        {homeKey + "-notes", "~/notes"},
        {homeKey + "-repos-app--claude-worktrees-a--claude-worktrees-b", "app (worktree a--claude-worktrees-b)"},
        {"-srv-build", "-srv-build"},
        {"-Users-jo-x-agents-chat-topic-news-topic-x", AppName::shown() + ": chat-topic news-topic x"},
        {homeKey + "-vesk-agents-mission-news", AppName::shown() + ": mission-news"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(project(c.key), c.name) << c.key.toStdString();
}

TEST(UsageFormat, RequestCountsFromTheNotes)
{
    const QString dot = QString(QChar(0x00B7));
    // Wraps the lines in an optional, so that notes({}), a list with no lines, stays distinct from
    // nullopt, no list at all.
    auto notes = [](QStringList lines) { return std::optional<QStringList>(lines); };
    struct Case {
        const char* name;
        std::optional<QStringList> notes;
        QString window;
        std::optional<qint64> count;
    };
    // A line is cut at the middle dots; its first piece must name the window and the next must be
    // a number followed by "requests". Grouping commas and a sign are accepted, and tabs and wide
    // spaces are trimmed, but a line break is not. The singular "1 request" gives no count. The
    // first line for the window decides, even if it can't be read and a later one could.
    const std::vector<Case> cases{
        {"none", std::nullopt, "24h", std::nullopt},
        {"empty", notes({}), "24h", std::nullopt},
        {"grouped", notes({"Last 24h " + dot + " 1,234 requests " + dot + " 2.1M tokens"}), "24h", 1234},
        {"the other window", notes({"Last 24h " + dot + " 12 requests", "Last 7d " + dot + " 80 requests"}), "7d", 80},
        {"one request", notes({"Last 24h " + dot + " 1 request"}), "24h", std::nullopt},
        {"tabs and wide spaces", notes({"Last 24h " + dot + "\t\u2003 +42 requests\u00a0 "}), "24h", 42},
        {"a line break is kept", notes({"Last 24h " + dot + " 42 requests\n"}), "24h", std::nullopt},
        {"only one piece", notes({"Last 24h " + dot}), "24h", std::nullopt},
        {"no number", notes({"Last 24h " + dot + " many requests"}), "24h", std::nullopt},
        {"a blank inside", notes({"Last 24h " + dot + " 1 234 requests"}), "24h", std::nullopt},
        {"the first match hides a later one",
         notes({"Last 24h " + dot + " some requests", "Last 24h " + dot + " 9 requests"}), "24h", std::nullopt},
        {"other lines first", notes({"Weekly " + dot + " 3 requests", "Last 24h " + dot + " 5 requests"}), "24h", 5},
        {"no middle dot", notes({"Last 24h - 5 requests"}), "24h", std::nullopt},
        {"negative", notes({"Last 7d " + dot + " -3 requests"}), "7d", -3},
    };
    for (const Case& c : cases) EXPECT_EQ(usageRequests(c.notes, c.window), c.count) << c.name;
}

TEST(UsageFormat, RequestTieOut)
{
    const QString dot = QString(QChar(0x00B7));
    // With reading set to false the report has no limits at all, which differs from a reading
    // whose notes lack the counts; both end in the same verdict.
    auto report = [&](std::optional<qint64> here24, std::optional<qint64> here7, std::optional<QStringList> notes,
                      bool reading = true) {
        UsageReport r;
        r.requests_24h = here24;
        r.requests_7d = here7;
        if (reading) r.limits = UsageReport::Limits{1, {}, notes};
        return r;
    };
    // Writes the two note lines in the form usageRequests reads. The numbers have no grouping
    // here, while the labels show them grouped, as in 1,202.
    auto usageNotes = [&](qint64 a, qint64 b) {
        return QStringList{"Last 24h " + dot + " " + QString::number(a) + " requests",
                           "Last 7d " + dot + " " + QString::number(b) + " requests"};
    };
    struct Case {
        const char* name;
        UsageReport report;
        TieOut verdict;
    };
    // Missing scan counts are reported first, even when the notes are complete, and a comparison
    // needs both windows from /usage. The larger of the two differences then decides: 1,200
    // against 1,202 is 2 apart and still passes as timing, while 15 against 12 is 3 apart and
    // turns orange. The label names just the windows that differ.
    const std::vector<Case> cases{
        {"no scan counts", report(std::nullopt, 1200, usageNotes(1, 1200)),
         {"Requests not counted", "questionmark.circle", "The token scan gave no request counts.", Tint::secondary}},
        {"no reading", report(12, 1200, std::nullopt, false),
         {"Requests: 12 in 24 h, 1,200 in 7 d. Not checked against /usage", "questionmark.circle",
          "The last limits reading came without /usage's own request counts. Press Check now.", Tint::secondary}},
        {"no 7d count", report(12, 1200, QStringList{"Last 24h " + dot + " 12 requests"}),
         {"Requests: 12 in 24 h, 1,200 in 7 d. Not checked against /usage", "questionmark.circle",
          "The last limits reading came without /usage's own request counts. Press Check now.", Tint::secondary}},
        {"equal", report(12, 1200, usageNotes(12, 1200)),
         {"Requests tie out with /usage: 12 in 24 h, 1,200 in 7 d", "checkmark.seal",
          "Counted as of the /usage reading, and /usage counted the same.", Tint::secondary}},
        {"7 d two apart", report(12, 1200, usageNotes(12, 1202)),
         {"Requests within 2 of /usage: 1,200 here, 1,202 there in 7 d", "clock",
          "Both count this computer's transcripts as of the /usage reading, a second or two apart, so a request "
          "finishing in between lands on one side only. Press Check now to read both again.",
          Tint::secondary}},
        {"both apart, largest three", report(15, 1200, usageNotes(12, 1201)),
         {"Requests don't match /usage: 15 here, 12 there in 24 h; 1,200 here, 1,201 there in 7 d",
          "exclamationmark.triangle",
          "Both count this computer's transcripts as of the /usage reading and should agree. More than a request or two "
          "apart is a bug hunt, not a caption.",
          Tint::orange}},
    };
    for (const Case& c : cases) {
        // Adds the case name to a failure of any of the four checks below, which would otherwise
        // not say which row failed.
        SCOPED_TRACE(c.name);
        const TieOut v = requestsTieOut(c.report);
        EXPECT_EQ(v.label, c.verdict.label);
        EXPECT_EQ(v.icon, c.verdict.icon);
        EXPECT_EQ(v.help, c.verdict.help);
        EXPECT_EQ(v.color, c.verdict.color);
    }
}
