#pragma once
#include <QComboBox>
#include <QDateTime>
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

}  // namespace ScheduleFields
