#include "agents/MarkerTime.h"

#include <QLocale>
#include <cmath>

namespace MarkerTime {

QString text(const QDateTime& time)
{
    const double seconds = double(time.toMSecsSinceEpoch()) / 1000.0;
    // The shortest digits that read back as the same number, always with a fraction.
    QString out = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!out.contains(QLatin1Char('.'))) out += QStringLiteral(".0");
    return out;
}

std::optional<QDateTime> parse(const QString& text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);  // C locale, whatever the user's
    // Beyond a few hundred thousand years the milliseconds no longer fit a date.
    if (!ok || !std::isfinite(seconds) || std::fabs(seconds) > 1.0e13) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC).toLocalTime();
}

}  // namespace MarkerTime
