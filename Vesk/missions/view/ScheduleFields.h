#pragma once
#include "base/Time.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLocale>
#include <QTimeEdit>

// What the mission form and the quick edit share when they show a draft's schedule.
namespace ScheduleFields {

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
