/*
 * Reads ISO-style timestamps with a required zone and returns them in UTC, or nothing when the
 * text doesn't fit. One parser serves both forms, with or without a fraction of a second, and
 * read() accepts either.
 */
#include "app/HistoryDate.h"

#include <QRegularExpression>

namespace HistoryDate {
namespace {

std::optional<QDateTime> parse(const QString& text, bool fraction)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?([Zz]|[+-]\\d{2}:\\d{2})$"));
    const auto m = pattern.match(text);
    // A text with a fraction fails the whole-second form and the reverse, so at most one of frac()
    // and whole() accepts it.
    if (!m.hasMatch() || m.hasCaptured(7) != fraction) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    // A leap second reads as the last second of its minute.
    int ms = 0;
    if (fraction) {
        // Padded, then cut to three digits: ".5" becomes 500 and ".123456" becomes 123.
        const QString digits = (m.captured(7).mid(1) + QStringLiteral("00")).left(3);
        ms = digits.toInt();
    }
    const QString zone = m.captured(8);
    int offset = 0;
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
        const int h = zone.mid(1, 2).toInt(), mi = zone.mid(4, 2).toInt();
        if (h > 23 || mi > 59) return std::nullopt;
        // "+02:00" gives 7200 seconds, so 12:00 there comes out as 10:00 UTC.
        offset = (h * 3600 + mi * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QTime time(hour, minute, std::min(second, 59), ms);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

}  // namespace

std::optional<QDateTime> frac(const QString& text) { return parse(text, true); }
std::optional<QDateTime> whole(const QString& text) { return parse(text, false); }

std::optional<QDateTime> read(const QString& text)
{
    if (auto d = frac(text)) return d;
    return whole(text);
}

}  // namespace HistoryDate
