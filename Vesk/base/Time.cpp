/*
 * Supplies the current time from a replaceable clock and converts times to and from fixed-width
 * local text, times of day and weekday numbers. The parsers check the shape of the text first,
 * then let QDate and QTime judge the values, and return nullopt if either step fails. The clock
 * function is the only shared state, guarded by clockLock.
 */
#include "base/Time.h"

#include <QMutex>

namespace Time {
namespace {
QMutex clockLock;
// Hold clockLock for as long as the returned reference is in use, since setClock replaces the
// function behind it.
std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> f;
    return f;
}

// ASCII digits only, which keeps out the signs and spaces toInt would accept. An empty view
// passes, so callers must check the length themselves.
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The local date and time put into `format` as year, month, day, hour, minute, second.
QString stamp(const QDateTime& time, const char* format)
{
    // `format` must take exactly six ints, in the order passed below.
    const QDateTime t = time.toLocalTime();
    const QDate d = t.date();
    const QTime c = t.time();
    return QString::asprintf(format, d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second());
}

std::optional<QDateTime> localAt(const QDate& date, const QTime& time)
{
    // Catches values that are all digits but no real date or time, such as 30 February or
    // 25:00:00.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime);
}
}  // namespace

QDateTime now()
{
    QMutexLocker lock(&clockLock);
    // A replacement clock runs with the lock held and the mutex is not recursive, so it must not
    // call now(), nowMs() or setClock().
    if (clockFunction()) return clockFunction()();
    return QDateTime::currentDateTime();
}

qint64 nowMs()
{
    QMutexLocker lock(&clockLock);
    if (clockFunction()) return clockFunction()().toMSecsSinceEpoch();
    return QDateTime::currentMSecsSinceEpoch();
}

void setClock(std::function<QDateTime()> clock)
{
    QMutexLocker lock(&clockLock);
    clockFunction() = std::move(clock);
}

QString runStamp(const QDateTime& time)
{
    return stamp(time, "%04d%02d%02d-%02d%02d%02d");
}

std::optional<QDateTime> parseRunStamp(const QString& id)
{
    if (id.size() < 15) return std::nullopt;
    const QStringView s(id);
    if (s.at(8) != QLatin1Char('-') || !allDigits(s.mid(0, 8)) || !allDigits(s.mid(9, 6)))
        return std::nullopt;
    // "20240305-142233" gives 2024, 3, 5 and 14, 22, 33.
    return localAt(QDate(s.mid(0, 4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt()),
                   QTime(s.mid(9, 2).toInt(), s.mid(11, 2).toInt(), s.mid(13, 2).toInt()));
}

QString isoLocal(const QDateTime& time)
{
    return stamp(time, "%04d-%02d-%02dT%02d:%02d:%02d");
}

std::optional<QDateTime> parseIsoLocal(const QString& text)
{
    if (text.size() != 19) return std::nullopt;
    const QStringView s(text);
    if (s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || s.at(10) != QLatin1Char('T')
        || s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':'))
        return std::nullopt;
    // The start offset of each number: the year at 0 has four digits, the others two.
    for (int i : {0, 5, 8, 11, 14, 17})
        if (!allDigits(s.mid(i, i == 0 ? 4 : 2))) return std::nullopt;
    return localAt(QDate(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt()),
                   QTime(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt()));
}

std::optional<std::pair<qint64, qint64>> hourAndMinuteNumbers(const QString& text)
{
    QList<qint64> numbers;
    for (const QString& piece : text.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QStringView digits(piece);
        // The sign is dropped only for the digit test; the whole piece is converted below, so "-5"
        // stays negative and fails the later range test.
        if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) digits = digits.mid(1);
        if (digits.isEmpty() || !allDigits(digits)) continue;
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok);
        numbers << (ok ? value : -1);  // a number, but too large to be an hour or a minute
    }
    // Pieces that are not numbers were skipped, so "7:x:30" still gives 7 and 30, while "7" or
    // "7:30:00" gives nothing.
    if (numbers.size() != 2) return std::nullopt;
    return std::pair{numbers.at(0), numbers.at(1)};
}

std::optional<QTime> hourAndMinute(const QString& text)
{
    const auto numbers = hourAndMinuteNumbers(text);
    if (!numbers) return std::nullopt;
    const auto [hour, minute] = *numbers;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    return QTime(int(hour), int(minute));
}

int qtWeekdayFromStored(int stored)
{
    // 1 = Sunday … 7 = Saturday  →  1 = Monday … 7 = Sunday
    return stored == 1 ? 7 : stored - 1;
}

int storedWeekdayFromQt(int qt)
{
    // Undoes qtWeekdayFromStored for 1 to 7: 7 wraps to 1, and 1 becomes 2. Other inputs are not
    // checked.
    return qt == 7 ? 1 : qt + 1;
}

}  // namespace Time
