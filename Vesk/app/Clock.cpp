/*
 * Writes times of day in 24-hour or 12-hour form. uses24() settles the form from the stored style
 * or the system locale's short time format, and the callers pass the result down to timeOf(),
 * which does the wording. The functions that take the form as an argument read no settings
 * themselves.
 */
#include "app/Clock.h"

#include "base/Time.h"
#include "platform/Defaults.h"

namespace Clock {

bool formatIs24(const QString& timeFormat)
{
    const QString format = timeFormat.isEmpty() ? QStringLiteral("h") : timeFormat;
    bool quoted = false;
    // "HH:mm" runs to the end and gives true; "h:mm AP" stops at the A and gives false.
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;  // '' toggles twice: a literal quote
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) return false;
    }
    return true;
}

bool uses24For(const QString& style, const QString& localeTimeFormat)
{
    if (style == QLatin1String("24")) return true;
    if (style == QLatin1String("12")) return false;
    // Reached for "system" and for any unknown style alike.
    return formatIs24(localeTimeFormat);
}

bool uses24()
{
    const QString style = Defaults::shared().get(styleKey);
    return uses24For(style, QLocale::system().timeFormat(QLocale::ShortFormat));
}

QString timeOf(const QTime& t, bool use24, const QLocale& locale)
{
    if (use24) return QString::asprintf("%02d:%02d", t.hour(), t.minute());
    // Hours 0 and 12 both show as 12 and 13 shows as 1, so 00:05 reads 12:05 with the morning
    // marker.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    QString marker = t.hour() < 12 ? locale.amText() : locale.pmText();
    // Without this fallback, a locale that has no marker text would show morning and afternoon
    // alike.
    if (marker.isEmpty()) marker = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    return QString::asprintf("%d:%02d ", hour12, t.minute()) + marker;
}

QString time(const QDateTime& date)
{
    return timeOf(date.toLocalTime().time(), uses24());
}

QString hhmmIn(const QString& stored, bool use24, const QLocale& locale)
{
    const std::optional<QTime> at = Time::hourAndMinute(stored);
    // Only the time of day is shown, so no calendar day (and no clock change on it) can shift it.
    return at ? timeOf(*at, use24, locale) : stored;
}

QString hhmm(const QString& stored)
{
    return hhmmIn(stored, uses24());
}

QString dayTimeIn(const QDateTime& date, bool use24, const QLocale& locale)
{
    const QDateTime local = date.toLocalTime();
    return locale.dayName(local.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') + timeOf(local.time(), use24, locale);
}

QString dayTime(const QDateTime& date)
{
    return dayTimeIn(date, uses24());
}

}  // namespace Clock
