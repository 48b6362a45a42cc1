// Filtering, grouping, sorting, buckets and find, on a fixed clock and time zone.
#include "HistoryFixtures.h"
#include "history/HistoryLists.h"
#include "history/HistoryModel.h"
#include "history/HistoryText.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

// Goes back through JSON and the decoder to change one key. sessionJson takes only id, title, end
// and project, so the optional fields and the first prompt are copied by hand, which lets calls
// build on each other. The given key is inserted last and so wins over a copied one. Counts and
// tokens fall back to the values of sessionJson.
HistorySession with(HistorySession s, const char* key, const QJsonValue& value)
{
    QJsonObject o = sessionJson(s.id, s.title, s.end.value_or(QString()), s.project);
    if (s.archived) o.insert("archived", *s.archived);
    if (s.inApp) o.insert("inApp", *s.inApp);
    if (s.headless) o.insert("headless", *s.headless);
    if (s.appTitle) o.insert("appTitle", *s.appTitle);
    o.insert("first", s.first);
    o.insert(key, value);
    return *HistorySession::decode(Json::compact(o));
}

// Gives one string for each section, such as "Today: w1,t1", so that section order, names and the
// order inside can be compared at once.
QStringList names(const QList<HistorySection>& sections)
{
    QStringList out;
    for (const auto& s : sections) out << s.name + ": " + ids(s.sessions).join(",");
    return out;
}

// Wednesday 19 March 2025, 10:00 in the tests' time zone.
QDateTime wednesday() { return QDateTime(QDate(2025, 3, 19), QTime(10, 0)); }

// The sessions' end stamps are in UTC: 08:00 in Paris on 19 March becomes "2025-03-19T07:00:00Z".
QString localStamp(const QDateTime& local) { return local.toUTC().toString(Qt::ISODate); }

}  // namespace

// The other tests rest on these two settings. The zone decides where a day begins, and the
// language decides names such as "February 2025".
TEST(HistoryLists, TheTestsRunInAFixedZoneAndLanguage)
{
    EXPECT_EQ(qgetenv("TZ"), "Europe/Paris");
    EXPECT_EQ(QLocale().name(), "en_US");
}

TEST(HistoryLists, BucketsOnAWednesday)
{
    // Buckets go by calendar days, not by spans of 24 hours. 23:00 seven days back is less than
    // seven full days before this clock, yet it falls under "Previous 30 days". Days 2 to 6 back
    // are "Previous 7 days", days 7 to 29 "Previous 30 days", and day 30, 17 February, takes its
    // month's name. Times later today are "Today", and later days join "Previous 7 days".
    FakeClock clock(wednesday());
    const QDate today = wednesday().date();
    const struct {
        std::optional<QDateTime> date;
        const char* bucket;
    } table[] = {
        {QDateTime(today, QTime(7, 0)), "Today"},
        {QDateTime(today, QTime(0, 0)), "Today"},
        {QDateTime(QDate(2025, 3, 18), QTime(23, 30), Qt::UTC), "Today"},  // 00:30 here
        {QDateTime(today, QTime(23, 59)), "Today"},
        {QDateTime(today.addDays(-1), QTime(23, 59)), "Yesterday"},
        {QDateTime(today.addDays(-1), QTime(0, 1)), "Yesterday"},
        {QDateTime(today.addDays(-6), QTime(12, 0)), "Previous 7 days"},
        {QDateTime(today.addDays(-7), QTime(23, 0)), "Previous 30 days"},
        {QDateTime(today.addDays(-29), QTime(1, 0)), "Previous 30 days"},
        {QDateTime(today.addDays(-30), QTime(12, 0)), "February 2025"},
        {QDateTime(QDate(2024, 12, 31), QTime(12, 0)), "December 2024"},
        {QDateTime(today.addDays(1), QTime(9, 0)), "Previous 7 days"},
        {QDateTime(today.addDays(40), QTime(9, 0)), "Previous 7 days"},
        {std::nullopt, "Older"},
    };
    for (const auto& row : table)
        EXPECT_EQ(HistoryLists::bucket(row.date), row.bucket) << (row.date ? row.date->toString(Qt::ISODate).toStdString() : "none");

    // Through the sessions' own end stamps and the date grouping.
    HistoryModel model;
    model.setGroupBy("date");
    // The order given here is not the order of the sections, so the result shows that sections are
    // sorted by date. "last week" is no time stamp and counts as no date, so "free" joins
    // "undated" under "Older", in the order given.
    model.setSessions({session("morning", {}, localStamp(QDateTime(today, QTime(8, 0)))),
                       session("old", {}, localStamp(QDateTime(QDate(2025, 1, 5), QTime(8, 0)))),
                       session("undated"),
                       session("tuesday", {}, localStamp(QDateTime(today.addDays(-1), QTime(8, 0)))),
                       session("free", {}, "last week")});
    EXPECT_EQ(names(model.lists().groups()),
              (QStringList{"Today: morning", "Yesterday: tuesday", "January 2025: old", "Older: undated,free"}));
}

TEST(HistoryLists, EffectiveGroupingAndOrder)
{
    // Only "app" looks at the app's own setting; with "date" or "none" chosen here the app's value
    // is ignored. A group of "custom" becomes "none", whether it comes from the app or from here.
    // A missing or unknown value becomes "date", as "folders" and "weird" show.
    const struct {
        const char* groupBy;
        std::optional<QString> appGroup;
        const char* group;
    } groupTable[] = {
        {"app", std::nullopt, "date"}, {"app", "custom", "none"}, {"app", "project", "project"},
        {"app", "folders", "date"},    {"app", "none", "none"},   {"date", "none", "date"},
        {"project", std::nullopt, "project"}, {"none", "date", "none"}, {"custom", std::nullopt, "none"},
        {"weird", std::nullopt, "date"},
    };
    HistoryModel model;
    for (const auto& row : groupTable) {
        model.setGroupBy(row.groupBy);
        model.setAppGroup(row.appGroup);
        EXPECT_EQ(model.lists().group(), row.group) << row.groupBy << " " << row.appGroup.value_or("none").toStdString();
    }
    // Here too only "app" defers to the app's value. Anything but "alpha" ends as "recency", so
    // the app's "name" is not taken for an alphabetical order.
    const struct {
        const char* sortBy;
        std::optional<QString> appSort;
        const char* sort;
    } sortTable[] = {
        {"app", "alpha", "alpha"}, {"app", "name", "recency"}, {"app", std::nullopt, "recency"},
        {"recency", "alpha", "recency"}, {"alpha", std::nullopt, "alpha"}, {"other", std::nullopt, "recency"},
    };
    for (const auto& row : sortTable) {
        model.setSortBy(row.sortBy);
        model.setAppSort(row.appSort);
        EXPECT_EQ(model.lists().sort(), row.sort) << row.sortBy;
    }
    // With "custom" from the app: one section named by the count, plural even for one.
    model.setGroupBy("app");
    model.setAppGroup(QStringLiteral("custom"));
    model.setSessions({session("a")});
    EXPECT_EQ(names(model.lists().groups()), QStringList{"1 sessions: a"});
    model.setSessions({});
    // Without grouping there is one section even for an empty list, named with a count of 0.
    // Grouping by date makes sections only for sessions that exist, so the same empty list gives
    // none below.
    EXPECT_EQ(names(model.lists().groups()), QStringList{"0 sessions: "});
    model.setGroupBy("date");
    EXPECT_TRUE(model.lists().groups().isEmpty());
}

TEST(HistoryLists, FiltersAndTheMainList)
{
    FakeClock clock(wednesday());
    HistoryModel model;
    const HistorySession active = session("active", "Active");
    const HistorySession archived = with(session("archived", "Archived"), "archived", true);
    const HistorySession notArchived = with(session("kept", "Kept"), "archived", false);
    const HistorySession gone = with(session("gone", "Gone"), "inApp", false);
    const HistorySession known = with(session("known", "Known"), "inApp", true);
    const HistorySession run = with(session("run", "Run"), "headless", true);
    // The six differ in one flag each, so every filter can be seen alone. An absent flag and a
    // false one are told apart by "active" and "kept" for archived, and by "active" and "gone" for
    // inApp.
    model.setSessions({active, archived, notArchived, gone, known, run});

    // A session counts as archived only when the flag is true, and as not in the app only when
    // inApp is false; "active" has neither flag and passes. A status other than "active" or
    // "archived" behaves like "all". Showing runs adds sessions but does not count as filtering,
    // so the last row expects false.
    const struct {
        const char* status;
        bool notInApp;
        bool showRuns;
        QStringList shown;
        bool filtered;
    } table[] = {
        {"active", false, false, {"active", "kept", "known"}, false},
        {"archived", false, false, {"archived"}, true},
        {"all", false, false, {"active", "archived", "kept", "known"}, true},
        {"anything", false, false, {"active", "archived", "kept", "known"}, true},
        {"active", true, false, {"active", "kept", "gone", "known"}, true},
        {"active", false, true, {"active", "kept", "known", "run"}, false},
    };
    for (const auto& row : table) {
        model.setStatus(row.status);
        model.setNotInApp(row.notInApp);
        model.setShowRuns(row.showRuns);
        EXPECT_EQ(ids(model.lists().shown()), row.shown) << row.status << row.notInApp << row.showRuns;
        EXPECT_EQ(model.lists().filtered(), row.filtered) << row.status << row.notInApp;
    }
    // Back to the defaults, because what follows is about pins and folders under the default
    // filters.
    model.setStatus("active");
    model.setNotInApp(false);
    model.setShowRuns(false);

    // Pinned: at the top whatever the filters, and out of every other list.
    model.togglePin(gone);
    EXPECT_EQ(ids(model.pinnedShown()), QStringList{"gone"});
    // Folders: a headless session moved into one is listed there; a session not in
    // the app is not, under the default filter.
    const QString id = model.newFolder("Runs");
    model.move({"run", "known", "active"}, id);
    // Unpinned first, since a pinned session is left out of folder lists whatever the filters say.
    // That way its absence below is due to the filter alone.
    model.togglePin(gone);
    model.move({"gone"}, id);
    const HistoryFolder folder = model.folders().first();
    // "run" is listed although runs are hidden, but "gone" is not, so a folder lifts the filter on
    // runs and not the one on the app. None of them has a date, and they come in the engine's
    // order, not in the order of the moves.
    EXPECT_EQ(ids(model.lists().sessions(folder)), (QStringList{"active", "known", "run"}));
    EXPECT_EQ(ids(model.lists().shown()), QStringList{"kept"});
    model.togglePin(known);
    // Pinning "known" takes it out of the folder's list, while its place in the folder is kept.
    EXPECT_EQ(ids(model.lists().sessions(folder)), (QStringList{"active", "run"}));
    // A folder id that names no folder counts as no folder.
    model.move({"kept"}, QStringLiteral("NO-SUCH-FOLDER"));
    EXPECT_EQ(ids(model.lists().shown()), QStringList{"kept"});
    model.deleteFolder(folder);
    // Deleting the folder frees four sessions, but only "active" returns here: "known" is pinned,
    // "run" is a hidden run again, and "gone" is not in the app.
    EXPECT_EQ(ids(model.lists().shown()), (QStringList{"active", "kept"}));
}

TEST(HistoryLists, SearchIsCaseInsensitiveOverTheShownTitleAndTheFirstPrompt)
{
    HistoryModel model;
    HistorySession renamed = with(session("renamed", "Old Name"), "appTitle", "Fresh Title");
    HistorySession plain = session("plain", "Quarterly PLAN review");
    HistorySession byPrompt = session("prompt", "Nothing");
    // The first prompt has no parameter in the fixtures, so it is set by key. The title "Nothing"
    // makes sure that a match on "plan" or "trip" can come only from the prompt.
    byPrompt = with(byPrompt, "first", "please plan the trip");
    model.setSessions({renamed, plain, byPrompt});
    const struct {
        const char* search;
        QStringList shown;
    } table[] = {
        {"", {"renamed", "plain", "prompt"}},
        {"plan", {"plain", "prompt"}},
        {"PLAN", {"plain", "prompt"}},
        {"fresh", {"renamed"}},
        {"old name", {}},  // the app's title stands for the session's own
        {" trip", {"prompt"}},  // used as typed: not trimmed
        {"trip ", {}},
        {"plan trip", {}},      // nor split into words
        {"ÉTÉ", {}},
    };
    for (const auto& row : table) {
        model.setSearch(row.search);
        EXPECT_EQ(ids(model.lists().shown()), row.shown) << row.search;
    }
    // Pins ignore the status filters but not the search: "review" is in this session's title and
    // keeps it, "trip" is in neither its title nor its prompt and hides it.
    model.togglePin(plain);
    model.setSearch("review");
    EXPECT_EQ(ids(model.pinnedShown()), QStringList{"plain"});
    model.setSearch("trip");
    EXPECT_TRUE(model.pinnedShown().isEmpty());

    // Case is ignored beyond ASCII too, so É matches é.
    EXPECT_TRUE(HistoryText::contains(QString::fromUtf8("Un été à Paris"), QString::fromUtf8("ÉTÉ")));
    // A search text longer than the text itself is no match, even when it begins the same way.
    EXPECT_FALSE(HistoryText::contains("abc", "abcd"));
}

TEST(HistoryLists, GroupsAndOrders)
{
    // All stamps below lie before this moment, so the day counts passed to at are plain days back
    // from Wednesday.
    FakeClock clock(wednesday());
    const QDate today = wednesday().date();
    auto at = [&](int daysAgo, int hour) { return localStamp(QDateTime(today.addDays(-daysAgo), QTime(hour, 0))); };
    HistoryModel model;
    // The two folders named app and the worktree below one of them share the section "app". A
    // section goes by the last part of the project path, and a path under .claude/worktrees counts
    // for the project above it.
    model.setSessions({
        session("w1", "zebra", at(0, 9), "/home/u/work/app"),
        session("h1", "Apple", at(3, 9), "/home/u/home/app"),
        session("t1", "mango", at(0, 8), "/home/u/work/app/.claude/worktrees/fix-1"),
        session("o1", "Session 10", at(1, 9), "/home/u/code/other"),
        session("o2", "session 2", at(2, 9), "/home/u/code/other"),
        session("o3", "Session 2", at(0, 7), "/home/u/code/other"),
        session("n1", "no date", {}, "/home/u/code/other"),
    });
    const struct {
        const char* groupBy;
        const char* sortBy;
        QStringList sections;
    } table[] = {
        {"project", "recency", {"app: w1,t1,h1", "other: o3,o1,o2,n1"}},
        // Sections by their newest session; inside, names with digits as numbers, equal names newest first.
        {"project", "alpha", {"app: h1,t1,w1", "other: n1,o3,o2,o1"}},
        {"none", "recency", {"7 sessions: w1,t1,o3,o1,o2,h1,n1"}},
        {"none", "alpha", {"7 sessions: h1,t1,n1,o3,o2,o1,w1"}},
        {"date", "recency", {"Today: w1,t1,o3", "Yesterday: o1", "Previous 7 days: o2,h1", "Older: n1"}},
        {"date", "alpha", {"Today: t1,o3,w1", "Yesterday: o1", "Previous 7 days: h1,o2", "Older: n1"}},
    };
    // With "alpha", case is ignored and digits compare as numbers: o3 and o2, both "session 2",
    // come before o1, "Session 10". The equal pair goes newest first, so o3 leads o2. The sort
    // order works inside sections only: dates stay newest first, and "app" stays ahead of "other"
    // because w1, at 9:00 today, is the newest of all. A session without a date comes last by
    // recency.
    for (const auto& row : table) {
        model.setGroupBy(row.groupBy);
        model.setSortBy(row.sortBy);
        EXPECT_EQ(names(model.lists().groups()), row.sections) << row.groupBy << " " << row.sortBy;
    }
    // shown keeps the engine's order; folder sections are sorted.
    EXPECT_EQ(ids(model.lists().shown()), (QStringList{"w1", "h1", "t1", "o1", "o2", "o3", "n1"}));
    const QString id = model.newFolder("F");
    model.move({"o1", "o2", "w1"}, id);
    model.setSortBy("recency");
    // The ages are today, one day and two days, which gives w1, o1, o2. By name the same folder
    // reads "session 2", "Session 10", "zebra", as expected below.
    EXPECT_EQ(ids(model.lists().sessions(model.folders().first())), (QStringList{"w1", "o1", "o2"}));
    model.setSortBy("alpha");
    EXPECT_EQ(ids(model.lists().sessions(model.folders().first())), (QStringList{"o2", "o1", "w1"}));
}

TEST(HistoryLists, FindSteppingWrapsBothWays)
{
    HistoryModel model;
    HistoryTurn a, b, c, d;
    a.prompt = "make a plan";
    b.prompt = "other";
    b.answer = "Here is the PLAN.";
    c.prompt = "more";
    c.also = QStringList{"also a plan"};
    d.prompt = "unrelated";
    d.at = "2025-05-01T10:00:00.000Z";
    model.setTurns({a, b, c, d});

    // Starts from the one turn that does not contain "plan", with a tag that is no turn's id, so
    // any unwanted move of the selection would show.
    model.setTurn(d);
    model.setTurnTag(QStringLiteral("keep"));
    // A search without a match sets the index to -1 and leaves the turn and its tag where they
    // were.
    model.setFind("nothing like it");
    EXPECT_EQ(model.findIndex(), -1);
    EXPECT_EQ(model.turn(), d);
    EXPECT_EQ(model.turnTag(), QStringLiteral("keep"));
    model.setFind("");
    EXPECT_TRUE(model.lists().matches().isEmpty());
    // With no matches there is nothing to step to, so the index stays at -1 and the selection is
    // kept.
    model.nextMatch(1);
    EXPECT_EQ(model.findIndex(), -1);
    EXPECT_EQ(model.turn(), d);

    // Setting the text goes to the first match; the prompt, the answer and the
    // further prompts all count, case ignored.
    model.setFind("plan");
    EXPECT_EQ(prompts(model.lists().matches()), (QStringList{"make a plan", "other", "more"}));
    EXPECT_EQ(model.findIndex(), 0);
    EXPECT_EQ(model.turn(), a);
    EXPECT_EQ(model.turnTag(), a.id());

    const struct {
        int from;
        int step;
        int to;
    } table[] = {{2, 1, 0}, {-1, -1, 2}, {-1, 1, 0}, {0, -1, 2}, {1, 1, 2}, {5, 1, 0}};
    for (const auto& row : table) {
        // There are three matches, 0 to 2, and stepping wraps at both ends. From -1, meaning none,
        // a step forward goes to the first and a step back to the last; plain arithmetic modulo 3
        // would give 1 for the latter. An index past the end, such as 5, steps forward to 0.
        model.setFindIndex(row.from);
        model.nextMatch(row.step);
        EXPECT_EQ(model.findIndex(), row.to) << row.from << " " << row.step;
        EXPECT_EQ(model.turn(), model.lists().matches().at(row.to));
        // Index, turn and tag have to move together, because the tag decides which row reads as
        // selected.
        EXPECT_EQ(model.turnTag(), model.lists().matches().at(row.to).id());
    }
    model.setFind("PLAN");
    EXPECT_EQ(model.lists().matches().size(), 3);
    EXPECT_EQ(model.findIndex(), 0);
}
