// The schedule's fields both mission editors share: what each one writes into
// the draft, and that filling them from the draft writes nothing back.
#include "missions/MissionDraft.h"
#include "missions/view/CustomRepeat.h"
#include "missions/view/ScheduleFields.h"
#include "support/FakeClock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QTimeEdit>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QDateTime scheduleNow(QDate(2026, 3, 10), QTime(12, 10), Qt::LocalTime);

// A draft edited through the fields, as an editor holds one.
struct ScheduleEditor {
    // The callback applies each change to this editor's draft and counts it. It holds this
    // object's address, so an editor must stay where it was built.
    explicit ScheduleEditor(bool endKeepsTime)
        : fields(ScheduleFields::make({QStringLiteral("Now"), true, endKeepsTime},
                                      [this](const std::function<void(MissionDraft&)>& change) {
                                          change(draft);
                                          ++edits;
                                      },
                                      syncing))
    {
        // Gives the widgets a parent, which deletes them with itself as Qt parents do.
        for (QWidget* w : std::initializer_list<QWidget*>{fields.startNow, fields.startAt, fields.repeat, fields.custom,
                                                          fields.at, fields.on, fields.ends, fields.endAt})
            w->setParent(&holder);
    }

    FakeClock clock{scheduleNow};
    QWidget holder;
    MissionDraft draft;
    // True while the fields are being filled from a draft; changes the widgets report in that time
    // must not reach the callback.
    bool syncing = false;
    int edits = 0;
    // Stays last: members are built in the order they are declared, and make() is handed the flag
    // and a callback that uses the draft and the count.
    ScheduleFields::Fields fields;
};

}  // namespace

TEST(ScheduleFields, EachFieldWritesItsPartOfTheDraft)
{
    const QDateTime later(QDate(2026, 4, 1), QTime(9, 30), Qt::LocalTime);
    // One user action and the mark it must leave in the draft. The menus' signals are sent without
    // moving the current row, so the handler has to use the row it is given: row 4 of the weekdays
    // writes weekday 5, and row 1 of the start menu means not now.
    struct Case {
        const char* what;
        std::function<void(ScheduleFields::Fields&)> act;
        std::function<bool(const MissionDraft&)> holds;
    } cases[] = {
        {"starts later", [](auto& f) { Q_EMIT f.startNow->activated(1); }, [](const auto& d) { return !d.startNow; }},
        {"start moment", [&](auto& f) { f.startAt->setDateTime(later); }, [&](const auto& d) { return d.startAt == later; }},
        {"repeat row", [](auto& f) { Q_EMIT f.repeat->activated(3); }, [](const auto& d) { return d.schedule == 3; }},
        {"custom repeat", [](auto& f) { Q_EMIT f.custom->edited(5, QStringLiteral("days")); },
         [](const auto& d) { return d.customN == 5 && d.customUnit == "days"; }},
        // The time of day only, on the day the draft has (today without one), seconds dropped.
        {"time of day", [](auto& f) { f.at->setTime(QTime(7, 5, 30)); },
         [](const auto& d) { return d.time == QDateTime(scheduleNow.date(), QTime(7, 5), Qt::LocalTime); }},
        {"weekday", [](auto& f) { Q_EMIT f.on->activated(4); }, [](const auto& d) { return d.weekday == 5; }},
        {"ends", [](auto& f) { Q_EMIT f.ends->activated(1); }, [](const auto& d) { return d.ends; }},
    };
    for (const Case& c : cases) {
        // A new editor for every case, so the edit count starts at zero and no earlier change can
        // satisfy a later check.
        ScheduleEditor editor(true);
        const MissionDraft before = editor.draft;
        c.act(editor.fields);
        EXPECT_TRUE(c.holds(editor.draft)) << c.what;
        EXPECT_EQ(editor.edits, 1) << c.what;
        // The check must fail on the untouched draft; otherwise a value that was already the
        // default would pass without the field writing anything.
        EXPECT_FALSE(c.holds(before)) << c.what;
    }
}

TEST(ScheduleFields, ANewEndDayKeepsTheEndsTimeOrEndsAtMidnightAsTheEditorSays)
{
    const QDateTime end(QDate(2026, 4, 9), QTime(18, 45), Qt::LocalTime);
    // Moving the end from 9 April 18:45 to 2 May gives 2 May 18:45 when the editor keeps the time,
    // and 2 May 00:00 when it doesn't.
    for (const auto& [keep, time] : {std::pair{true, QTime(18, 45)}, std::pair{false, QTime(0, 0)}}) {
        ScheduleEditor editor(keep);
        // Set on the draft only, without filling the fields, so the time that is kept has to come
        // from the draft and not from the date widget.
        editor.draft.endAt = end;
        editor.fields.endAt->setDate(QDate(2026, 5, 2));
        EXPECT_EQ(editor.draft.endAt, QDateTime(QDate(2026, 5, 2), time, Qt::LocalTime)) << keep;
    }
}

// Every value differs from what an untouched editor would be expected to show, and the draft shown
// is a separate one, so a write back would be counted in the editor.
TEST(ScheduleFields, FillingShowsTheDraftAndWritesNothingBack)
{
    ScheduleEditor editor(true);
    MissionDraft d;
    d.startNow = false;
    d.startAt = QDateTime(QDate(2026, 3, 20), QTime(10, 0), Qt::LocalTime);
    d.schedule = 99;  // past the menu: its last row
    d.customN = 4;
    d.customUnit = QStringLiteral("hours");
    d.time = QDateTime(QDate(2026, 3, 10), QTime(6, 15), Qt::LocalTime);
    d.weekday = 6;
    d.ends = true;
    d.endAt = QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::LocalTime);

    // Qt's date and time widgets also signal changes made by code, so the flag must be up for the
    // whole fill. It is lowered afterwards so that real edits count again.
    editor.syncing = true;
    // The last two arguments decide whether the start and end moments show. The end stays hidden
    // below although the draft has ends set, so the caller's word counts, not the draft's.
    ScheduleFields::show(editor.fields, d, true, false);
    editor.syncing = false;

    EXPECT_EQ(editor.edits, 0);
    const ScheduleFields::Fields& f = editor.fields;
    EXPECT_EQ(f.startNow->currentData().toBool(), false);
    EXPECT_EQ(f.startAt->dateTime(), d.startAt);
    // The holder is never shown, so isVisible() would be false for every field; isHidden() tells
    // which ones were hidden on purpose.
    EXPECT_FALSE(f.startAt->isHidden());
    EXPECT_EQ(f.repeat->currentIndex(), int(MissionDraft::schedules().size()) - 1);
    EXPECT_EQ(f.custom->n(), 4);
    EXPECT_EQ(f.custom->unit(), "hours");
    EXPECT_EQ(f.at->time(), QTime(6, 15));
    EXPECT_EQ(f.on->currentData().toInt(), 6);
    EXPECT_EQ(f.ends->currentData().toBool(), true);
    EXPECT_EQ(f.endAt->date(), QDate(2026, 6, 1));
    EXPECT_TRUE(f.endAt->isHidden());
}
