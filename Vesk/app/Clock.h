#pragma once
#include "platform/SettingKey.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// Times of day by the user's clock preference, "clock.style": "24", "12", or
// "system" (the default), which follows the locale's short time format. The
// preference is read at every call.
namespace Clock {

inline const SettingKey<QString> styleKey{"clock.style", QStringLiteral("system")};

bool uses24();
// The rule behind uses24(), given the stored style (empty when absent) and the
// locale's short time format.
bool uses24For(const QString& style, const QString& localeTimeFormat);
// Whether a Qt time format shows no AM/PM marker outside quoted text.
bool formatIs24(const QString& timeFormat);

// "14:05" on a 24-hour clock, "2:05 PM" on a 12-hour one (the marker in the
// locale's words); the digits are always ASCII.
QString time(const QDateTime& date);
QString timeOf(const QTime& time, bool use24, const QLocale& locale = QLocale());

// A stored "HH:mm" time shown in the user's style; anything that is not two
// numbers making a time of day comes back unchanged.
QString hhmm(const QString& stored);
QString hhmmIn(const QString& stored, bool use24, const QLocale& locale = QLocale());

// The abbreviated weekday, a space and the time of day, such as "Mon 14:05".
QString dayTime(const QDateTime& date);
QString dayTimeIn(const QDateTime& date, bool use24, const QLocale& locale = QLocale());

}  // namespace Clock
