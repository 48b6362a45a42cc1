#pragma once
#include "base/Time.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLocale>
#include <QTimeEdit>
#include <functional>

class CustomRepeat;
struct MissionDraft;

// What the mission form and the quick edit share when they show a draft's schedule.
namespace ScheduleFields {

// The schedule's fields of a draft. Made and wired to the draft here for both
// editors; each lays them out in rows of its own.
struct Fields {
    QComboBox* startNow;
    QDateTimeEdit* startAt;
    QComboBox* repeat;
    CustomRepeat* custom;
    QTimeEdit* at;
    QComboBox* on;
    QComboBox* ends;
    QDateEdit* endAt;
};

struct Look {
    QString startsNow;         // the first entry of the start box
    bool labelledCustom;       // the custom repeat says "Every" itself
    bool endKeepsTime;         // a new end day keeps the end's time of day; else it ends at midnight
};

// Applies a change to the draft being edited.
using Edit = std::function<void(const std::function<void(MissionDraft&)>&)>;

// The fields, each named after what it holds. While `syncing` is set their
// own signals change nothing: the editor is filling them.
Fields make(const Look& look, Edit edit, const bool& syncing);
// Fills the fields from the draft; the start and end moments show as told.
void show(const Fields& fields, const MissionDraft& d, bool startAtShown, bool endAtShown);

// Picks the entry holding `value`; an unknown value leaves the box as it is.
inline void selectData(QComboBox* box, const QVariant& value)
{
    const int index = box->findData(value);
    if (index >= 0 && box->currentIndex() != index) box->setCurrentIndex(index);
}

// The time of day in the clock style's form (8:00 when the draft has none),
// touching the field only where it differs, so a refresh never moves the caret.
inline void showTime(QTimeEdit* field, const QLocale& clock, const QDateTime& time)
{
    if (field->locale() != clock || field->displayFormat() != clock.timeFormat(QLocale::ShortFormat)) {
        field->setLocale(clock);
        field->setDisplayFormat(clock.timeFormat(QLocale::ShortFormat));
    }
    const QTime at = time.isValid() ? QTime(time.time().hour(), time.time().minute()) : QTime(8, 0);
    if (field->time() != at) field->setTime(at);
}

// The first run's moment, never offered in the past; no moment leaves the field as it is.
inline void showStartAt(QDateTimeEdit* field, const QDateTime& at, bool visible)
{
    field->setMinimumDateTime(Time::now());
    if (at.isValid() && field->dateTime() != at) field->setDateTime(at);
    field->setVisible(visible);
}

// The day the repeating ends, never offered in the past.
inline void showEndAt(QDateEdit* field, const QDateTime& at, bool visible)
{
    field->setMinimumDate(Time::now().date());
    if (at.isValid() && field->date() != at.date()) field->setDate(at.date());
    field->setVisible(visible);
}

}  // namespace ScheduleFields
