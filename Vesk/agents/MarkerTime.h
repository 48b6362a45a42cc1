#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// The time written into the markers `archived` and `shelved`: seconds since
// 1970 (UTC) as a decimal number with a point, such as "1767323045.25" or
// "1767323045.0", and no line break. The engine reads the same files.
namespace MarkerTime {

QString text(const QDateTime& time);
// The trimmed text read as a decimal number of seconds; nothing when it is not one.
std::optional<QDateTime> parse(const QString& text);

}  // namespace MarkerTime
