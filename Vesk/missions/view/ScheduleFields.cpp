/*
 * Builds the input widgets for a draft's schedule and carries values between them and the draft. A
 * user's change goes from a widget's signal through the caller's edit function into the draft, and
 * show takes the draft back into the widgets. The combo boxes listen to activated, which Qt emits
 * for a user's choice and not for a change made by code. The date and time fields signal on
 * either, so they look at the caller's syncing flag first, and it has to be set while show runs.
 */
#include "missions/view/ScheduleFields.h"

#include "base/Time.h"
#include "missions/MissionDraft.h"
#include "missions/MissionFormModel.h"
#include "missions/view/CustomRepeat.h"

namespace ScheduleFields {

Fields make(const Look& look, Edit edit, const bool& syncing)
{
    // The handlers outlive this call, so they keep the flag's address and read it when a signal
    // arrives. The caller's bool must live as long as the widgets.
    const bool* filling = &syncing;
    Fields f;
    f.startNow = new QComboBox;
    f.startNow->setObjectName(QStringLiteral("startNow"));
    f.startNow->addItem(look.startsNow, true);
    f.startNow->addItem(QStringLiteral("Later"), false);
    QObject::connect(f.startNow, &QComboBox::activated, f.startNow, [box = f.startNow, edit](int i) {
        const bool now = box->itemData(i).toBool();
        edit([&](MissionDraft& d) { d.startNow = now; });
    });

    f.startAt = new QDateTimeEdit;
    f.startAt->setObjectName(QStringLiteral("startAt"));
    f.startAt->setCalendarPopup(true);
    QObject::connect(f.startAt, &QDateTimeEdit::dateTimeChanged, f.startAt, [edit, filling](const QDateTime& at) {
        if (!*filling) edit([&](MissionDraft& d) { d.startAt = at; });
    });

    f.repeat = new QComboBox;
    f.repeat->setObjectName(QStringLiteral("repeat"));
    // Each entry's data is its index in schedules(), the same number the draft keeps in schedule.
    for (int i = 0; i < MissionDraft::schedules().size(); ++i) f.repeat->addItem(MissionDraft::schedules().at(i).label, i);
    QObject::connect(f.repeat, &QComboBox::activated, f.repeat, [box = f.repeat, edit](int i) {
        const int row = box->itemData(i).toInt();
        edit([&](MissionDraft& d) { d.schedule = row; });
    });

    f.custom = new CustomRepeat(look.labelledCustom);
    f.custom->setObjectName(QStringLiteral("custom"));
    QObject::connect(f.custom, &CustomRepeat::edited, f.custom, [edit](int n, const QString& unit) {
        edit([&](MissionDraft& d) {
            d.customN = n;
            d.customUnit = unit;
        });
    });

    f.at = new QTimeEdit;
    f.at->setObjectName(QStringLiteral("at"));
    QObject::connect(f.at, &QTimeEdit::timeChanged, f.at, [edit, filling](QTime t) {
        if (*filling) return;
        // Only the time of day counts; the draft's day stays.
        edit([&](MissionDraft& d) {
            // A draft without a valid time gets today as its day. Seconds are dropped: 14:30:45 is
            // stored as 14:30:00.
            const QDate day = d.time.isValid() ? d.time.date() : Time::now().date();
            d.time = QDateTime(day, QTime(t.hour(), t.minute()), Qt::LocalTime);
        });
    });

    f.on = new QComboBox;
    f.on->setObjectName(QStringLiteral("on"));
    for (int day = 1; day <= 7; ++day) f.on->addItem(MissionDraft::weekdayName(day), day);
    QObject::connect(f.on, &QComboBox::activated, f.on, [box = f.on, edit](int i) {
        const int day = box->itemData(i).toInt();
        edit([&](MissionDraft& d) { d.weekday = day; });
    });

    f.ends = new QComboBox;
    f.ends->setObjectName(QStringLiteral("ends"));
    f.ends->addItem(QStringLiteral("Never"), false);
    f.ends->addItem(QStringLiteral("On date"), true);
    QObject::connect(f.ends, &QComboBox::activated, f.ends, [box = f.ends, edit](int i) {
        const bool ends = box->itemData(i).toBool();
        edit([&](MissionDraft& d) { d.ends = ends; });
    });

    f.endAt = new QDateEdit;
    f.endAt->setObjectName(QStringLiteral("endAt"));
    f.endAt->setCalendarPopup(true);
    QObject::connect(f.endAt, &QDateEdit::dateChanged, f.endAt, [edit, filling, keep = look.endKeepsTime](QDate day) {
        if (*filling) return;
        edit([&](MissionDraft& d) {
            // With an end at 18:00 on the 3rd, picking the 5th gives 18:00 on the 5th if the time
            // is kept, else 00:00 on the 5th.
            const QTime time = keep && d.endAt.isValid() ? d.endAt.time() : QTime(0, 0);
            d.endAt = QDateTime(day, time, Qt::LocalTime);
        });
    });
    return f;
}

void show(const Fields& f, const MissionDraft& d, bool startAtShown, bool endAtShown)
{
    selectData(f.startNow, d.startNow);
    // Raising the minimum to the present can move the field by itself and emit its change signal.
    // Without the flag set, a mere refresh would write to the draft.
    showStartAt(f.startAt, d.startAt, startAtShown);
    // An index outside the list is clamped for display: with five schedules, 9 shows row 4. The
    // draft keeps its own number.
    selectData(f.repeat, qBound(0, d.schedule, int(MissionDraft::schedules().size()) - 1));
    f.custom->setValues(d.customN, d.customUnit);
    showTime(f.at, MissionFormModel::clockLocale(), d.time);
    selectData(f.on, d.weekday);
    selectData(f.ends, d.ends);
    showEndAt(f.endAt, d.endAt, endAtShown);
}

}  // namespace ScheduleFields
