/*
 * Checks both directions between a draft's form fields and a mission's saved schedule. One way,
 * fields set on a MissionDraft go through builtSchedule() and are compared as compact JSON; the
 * other way, JSON is decoded, placed in an Agent's mission and read by the draft's constructor.
 * Row numbers used throughout are positions in MissionDraft::schedules(). Where the result depends
 * on the present moment, a FakeClock is set up before the draft, because default start and end
 * times are counted from it.
 */
#include "agents/People.h"
#include "missions/MissionDraft.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);

QDateTime today(int hour, int minute)
{
    return QDateTime(noon.date(), QTime(hour, minute), Qt::LocalTime);
}

double seconds(const QDateTime& t)
{
    return t.toMSecsSinceEpoch() / 1000.0;
}

// Goes through Mission::toJson() so the comparison covers what is really written out. QJsonObject
// keeps its keys sorted, which is why expected strings list endAt, everyMinutes and startAt in
// that order. "none" keeps an absent schedule apart from an empty object.
QString compact(const std::optional<Mission::Schedule>& s)
{
    if (!s) return QStringLiteral("none");
    Mission m;
    m.schedule = s;
    return QString::fromUtf8(QJsonDocument(m.toJson().value("schedule").toObject()).toJson(QJsonDocument::Compact));
}

// The draft a saved schedule reads back into.
MissionDraft readBack(const std::optional<Mission::Schedule>& schedule)
{
    Agent agent;
    agent.name = QStringLiteral("mission-x");
    Mission m;
    m.title = QStringLiteral("X");
    m.schedule = schedule;
    agent.mission = m;
    // This local ends with the function while the draft is returned, so callers count on a draft
    // not needing it after construction.
    People people(TestHome::dataFolder());
    return MissionDraft(agent, people);
}

// Decoding takes a whole mission, so the schedule is wrapped in one with a title. If no schedule
// is read from the JSON, value() throws and the test fails there.
Mission::Schedule scheduleOf(const char* json)
{
    QJsonObject o{{"title", "X"}, {"schedule", QJsonDocument::fromJson(json).object()}};
    return Mission::decode(o)->schedule.value();
}

}  // namespace

// The order matters as much as the content: a draft stores its choice as a position here, so 0 is
// Never, 5 is Every day and 8 is Custom. Weekdays count from Sunday as 1, which makes [2,3,4,5,6]
// Monday to Friday and [2] Monday.
TEST(DraftSchedules, TheRepeatTable)
{
    QStringList labels, built;
    for (const MissionDraft::Repeat& r : MissionDraft::schedules()) {
        labels << r.label;
        built << compact(r.schedule);
    }
    EXPECT_EQ(labels, (QStringList{"Never", "Every 15 minutes", "Every 30 minutes", "Every hour", "Every 4 hours",
                                   "Every day", "Every weekday", "Every week", "Custom\u2026"}));
    EXPECT_EQ(built, (QStringList{"none", R"({"everyMinutes":15})", R"({"everyMinutes":30})", R"({"everyHours":1})",
                                  R"({"everyHours":4})", R"({"dailyAt":"08:00"})",
                                  R"({"dailyAt":"08:00","weekdays":[2,3,4,5,6]})", R"({"dailyAt":"08:00","weekdays":[2]})",
                                  R"({"everyHours":2})"}));
}

TEST(DraftSchedules, Hhmm)
{
    EXPECT_EQ(MissionDraft::hhmm(today(7, 5)), "07:05");
    EXPECT_EQ(MissionDraft::hhmm(today(21, 30)), "21:30");
    // An invalid time falls back to the same 08:00 that the daily rows use.
    EXPECT_EQ(MissionDraft::hhmm(QDateTime()), "08:00");
}

TEST(DraftSchedules, BuiltSchedules)
{
    FakeClock clock(noon);
    // A new draft starts an hour from now and ends 30 days from now when those options are
    // switched on. addDays keeps the local hour, so across a spring clock change the end is 30
    // days less one hour in seconds; adding 30 times 86400 would miss it.
    const QString start = QString::number(seconds(noon.addSecs(3600)), 'f', 0);
    const QString end = QString::number(seconds(noon.addDays(30)), 'f', 0);
    struct Case {
        const char* what;
        std::function<void(MissionDraft&)> set;
        QString expected;
    };
    // Cases that set fields with no effect are deliberate: a task starting now, or row 0, yields
    // no schedule even with an end or a later start chosen. Custom numbers have floors, so 2
    // minutes becomes 5 and 0 hours becomes 1.
    const QList<Case> cases{
        {"new draft", [](MissionDraft&) {}, "none"},
        {"task now", [](MissionDraft& d) { d.kind = "task"; d.schedule = 5; d.ends = true; }, "none"},
        {"task later",
         [](MissionDraft& d) {
             // For a task only the start time counts; the hourly row and the end are dropped,
             // leaving a single onceAt.
             d.kind = "task";
             d.startNow = false;
             d.schedule = 3;
             d.ends = true;
         },
         R"({"onceAt":)" + start + "}"},
        {"never, later, ending", [](MissionDraft& d) { d.startNow = false; d.ends = true; }, "none"},
        {"15 minutes, later, ending",
         [](MissionDraft& d) {
             d.schedule = 1;
             d.startNow = false;
             d.ends = true;
         },
         R"({"endAt":)" + end + R"(,"everyMinutes":15,"startAt":)" + start + "}"},
        {"every day", [](MissionDraft& d) { d.schedule = 5; d.time = today(7, 5); }, R"({"dailyAt":"07:05"})"},
        {"weekdays", [](MissionDraft& d) { d.schedule = 6; }, R"({"dailyAt":"08:00","weekdays":[2,3,4,5,6]})"},
        {"weekly on Friday",
         [](MissionDraft& d) {
             d.schedule = 7;
             d.weekday = 6;
             d.time = today(18, 45);
         },
         R"({"dailyAt":"18:45","weekdays":[6]})"},
        {"custom 2 minutes", [](MissionDraft& d) { d.schedule = 8; d.customUnit = "minutes"; d.customN = 2; },
         R"({"everyMinutes":5})"},
        {"custom 0 hours", [](MissionDraft& d) { d.schedule = 8; d.customN = 0; }, R"({"everyHours":1})"},
        {"custom 3 hours", [](MissionDraft& d) { d.schedule = 8; d.customN = 3; }, R"({"everyHours":3})"},
        {"custom 1 day", [](MissionDraft& d) { d.schedule = 8; d.customUnit = "days"; d.customN = 1; },
         R"({"dailyAt":"08:00"})"},
        {"custom 3 days",
         [](MissionDraft& d) {
             // More than one day needs everyDays next to the time, whereas a custom 1 day is saved
             // as plain dailyAt, the same as row 5.
             d.schedule = 8;
             d.customUnit = "days";
             d.customN = 3;
             d.time = today(9, 30);
         },
         R"({"dailyAt":"09:30","everyDays":3})"},
        {"beyond the table", [](MissionDraft& d) { d.schedule = 12; d.customN = 6; }, R"({"everyHours":6})"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new draft, so what it leaves unset has the default. The last
        // case, row 12, lies past the table and is treated as Custom.
        MissionDraft d;
        c.set(d);
        EXPECT_EQ(compact(d.builtSchedule()), c.expected) << c.what;
        // The saved mission has to carry the same schedule that builtSchedule() reports.
        EXPECT_EQ(compact(d.mission().schedule), c.expected) << c.what;
    }
}

TEST(DraftSchedules, SavedSchedulesReadBack)
{
    FakeClock clock(noon);
    struct Case {
        const char* json;
        int row;
        // These defaults are a new draft's own values, so a case names just the fields its
        // schedule is expected to change.
        int customN = 2;
        QString unit = "hours";
        QDateTime time = today(8, 0);
        int weekday = 2;
    };
    // A schedule equal to a table row selects that row; other intervals become Custom, as 45
    // minutes gives row 8 with 45 and "minutes". Weekday order is ignored, so [6,5,4,3,2] is still
    // row 6, while [2,4] fits no row and reads as Every day. "9:5" is accepted as 09:05, but
    // "noon" and "25:00" fall back to 08:00.
    const QList<Case> cases{
        {R"({"everyMinutes":15})", 1},
        {R"({"everyMinutes":30})", 2},
        {R"({"everyHours":1})", 3},
        {R"({"everyHours":4})", 4},
        {R"({"dailyAt":"07:05"})", 5, 2, "hours", today(7, 5)},
        {R"({"everyMinutes":45})", 8, 45, "minutes"},
        {R"({"everyHours":2})", 8, 2, "hours"},
        {R"({"everyDays":3,"dailyAt":"09:30"})", 8, 3, "days", today(9, 30)},
        {R"({"everyDays":1,"dailyAt":"09:30"})", 5, 2, "hours", today(9, 30)},
        {R"({"dailyAt":"08:00","weekdays":[6,5,4,3,2]})", 6},
        {R"({"dailyAt":"08:00","weekdays":[2,4]})", 5},
        {R"({"dailyAt":"08:00","weekdays":[7]})", 7, 2, "hours", today(8, 0), 7},
        {R"({"dailyAt":"9:5"})", 5, 2, "hours", today(9, 5)},
        {R"({"dailyAt":"noon"})", 5},
        {R"({"dailyAt":"25:00"})", 5},
    };
    for (const Case& c : cases) {
        const MissionDraft d = readBack(scheduleOf(c.json));
        EXPECT_EQ(d.schedule, c.row) << c.json;
        EXPECT_EQ(d.customN, c.customN) << c.json;
        EXPECT_EQ(d.customUnit, c.unit) << c.json;
        EXPECT_EQ(d.time, c.time) << c.json;
        EXPECT_EQ(d.weekday, c.weekday) << c.json;
        EXPECT_TRUE(d.startNow) << c.json;
        EXPECT_FALSE(d.ends) << c.json;
    }
    EXPECT_EQ(readBack(std::nullopt).schedule, 0);
}

TEST(DraftSchedules, StartsAndEndsReadBack)
{
    FakeClock clock(noon);
    const QDateTime later = noon.addSecs(7200), earlier = noon.addSecs(-7200), end = noon.addDays(3);

    Mission::Schedule once;
    // A single run has no repeat, so it reads back as row 0 with a later start.
    once.onceAt = seconds(later);
    MissionDraft d = readBack(once);
    EXPECT_EQ(d.schedule, 0);
    EXPECT_FALSE(d.startNow);
    EXPECT_EQ(d.startAt, later);

    Mission::Schedule past;
    past.everyMinutes = 15;
    past.startAt = seconds(earlier);
    past.endAt = seconds(end);
    d = readBack(past);
    EXPECT_TRUE(d.startNow);
    // A start already past counts as "now", and the form offers the default of 13:00 rather than
    // the stored 10:00. The end is still kept.
    EXPECT_EQ(d.startAt, noon.addSecs(3600));
    EXPECT_TRUE(d.ends);
    EXPECT_EQ(d.endAt, end);

    Mission::Schedule future;
    future.everyMinutes = 15;
    future.startAt = seconds(later);
    d = readBack(future);
    EXPECT_FALSE(d.startNow);
    EXPECT_EQ(d.startAt, later);
    EXPECT_FALSE(d.ends);
}

TEST(DraftSchedules, CustomRowsSurviveSavingAndReadingBack)
{
    FakeClock clock(noon);
    struct Case {
        QString unit;
        int n;
        int row;
        int backN;
        QString backUnit;
    };
    // Saving loses the fact that Custom was chosen whenever the result equals a table row. 15
    // minutes returns as row 1 with the custom fields back at 2 hours; 0 hours is saved as 1 and
    // returns as row 3; 2 minutes is saved as 5, which has no row, and stays Custom.
    const QList<Case> cases{
        {"minutes", 45, 8, 45, "minutes"}, {"minutes", 2, 8, 5, "minutes"}, {"minutes", 15, 1, 2, "hours"},
        {"minutes", 30, 2, 2, "hours"},    {"hours", 7, 8, 7, "hours"},     {"hours", 0, 3, 2, "hours"},
        {"hours", 4, 4, 2, "hours"},       {"days", 5, 8, 5, "days"},       {"days", 1, 5, 2, "hours"},
    };
    for (const Case& c : cases) {
        MissionDraft d;
        d.schedule = 8;
        d.customUnit = c.unit;
        d.customN = c.n;
        const MissionDraft back = readBack(d.builtSchedule());
        EXPECT_EQ(back.schedule, c.row) << c.unit.toStdString() << c.n;
        EXPECT_EQ(back.customN, c.backN) << c.unit.toStdString() << c.n;
        EXPECT_EQ(back.customUnit, c.backUnit) << c.unit.toStdString() << c.n;
    }
}

// The expected values hold where local time follows the Paris rules described below.
TEST(DraftSchedules, DailyTimesFollowTheClockChange)
{
    // 29 March 2026: Paris skips from 02:00 to 03:00; 25 October repeats 02:00–03:00.
    {
        FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(12, 0), Qt::LocalTime));
        const MissionDraft d = readBack(scheduleOf(R"({"dailyAt":"02:30"})"));
        // 02:30 does not exist on this day, so the time moves to the first minute after the gap.
        EXPECT_EQ(MissionDraft::hhmm(d.time), "03:00");
    }
    {
        FakeClock clock(QDateTime(QDate(2026, 10, 25), QTime(12, 0), Qt::LocalTime));
        const MissionDraft d = readBack(scheduleOf(R"({"dailyAt":"02:30"})"));
        // hhmm() would print 02:30 for both passes through that hour; the offset tells them apart,
        // 7200 seconds before the change and 3600 after it.
        EXPECT_EQ(d.time.offsetFromUtc(), 7200);  // the first 02:30, still in summer time
    }
}

TEST(DraftSchedules, CustomIntervalAndWeekdayTexts)
{
    const QList<std::tuple<QString, int, QString>> words{
        {"minutes", 1, "minute"}, {"minutes", 2, "minutes"}, {"hours", 1, "hour"},
        {"hours", 0, "hours"},    {"days", 1, "day"},        {"days", 365, "days"}};
    // Just the number 1 takes the singular, so 0 reads "0 hours".
    for (const auto& [unit, n, word] : words) EXPECT_EQ(MissionDraft::unitWord(unit, n), word) << n;
    EXPECT_EQ(MissionDraft::customHelp("minutes"), "No more often than every 5 minutes");
    EXPECT_EQ(MissionDraft::customHelp("hours"), "");
    EXPECT_EQ(MissionDraft::customHelp("days"), "");

    QStringList days;
    for (int d = 1; d <= 7; ++d) days << MissionDraft::weekdayName(d);
    EXPECT_EQ(days, (QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    // Numbers outside 1 to 7 give an empty name instead of wrapping round.
    EXPECT_EQ(MissionDraft::weekdayName(0), "");
    EXPECT_EQ(MissionDraft::weekdayName(8), "");
}
