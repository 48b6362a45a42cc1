#include "base/Time.h"

#include <QMutex>

namespace Time {
namespace {
QMutex clockLock;
std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> f;
    return f;
}

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
}  // namespace

QDateTime now()
{
    QMutexLocker lock(&clockLock);
    if (clockFunction()) return clockFunction()();
    return QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock)
{
    QMutexLocker lock(&clockLock);
    clockFunction() = std::move(clock);
}

QString runStamp(const QDateTime& time)
{
    const QDateTime t = time.toLocalTime();
    const QDate d = t.date();
    const QTime c = t.time();
    return QString::asprintf("%04d%02d%02d-%02d%02d%02d", d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second());
}

std::optional<QDateTime> parseRunStamp(const QString& id)
{
    if (id.size() < 15) return std::nullopt;
    const QStringView s(id);
    if (s.at(8) != QLatin1Char('-') || !allDigits(s.mid(0, 8)) || !allDigits(s.mid(9, 6)))
        return std::nullopt;
    const QDate date(s.mid(0, 4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    const QTime time(s.mid(9, 2).toInt(), s.mid(11, 2).toInt(), s.mid(13, 2).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime);
}

QString isoLocal(const QDateTime& time)
{
    const QDateTime t = time.toLocalTime();
    const QDate d = t.date();
    const QTime c = t.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second());
}

std::optional<QDateTime> parseIsoLocal(const QString& text)
{
    if (text.size() != 19) return std::nullopt;
    const QStringView s(text);
    if (s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || s.at(10) != QLatin1Char('T')
        || s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':'))
        return std::nullopt;
    for (int i : {0, 5, 8, 11, 14, 17})
        if (!allDigits(s.mid(i, i == 0 ? 4 : 2))) return std::nullopt;
    const QDate date(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
    const QTime time(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime);
}

int qtWeekdayFromStored(int stored)
{
    // 1 = Sunday … 7 = Saturday  →  1 = Monday … 7 = Sunday
    return stored == 1 ? 7 : stored - 1;
}

int storedWeekdayFromQt(int qt)
{
    return qt == 7 ? 1 : qt + 1;
}

}  // namespace Time
