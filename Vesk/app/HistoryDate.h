#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// Time stamps the engine prints for sessions and turns: internet date-times
// ("2025-05-01T10:00:00.123Z", an offset instead of Z allowed).
namespace HistoryDate {

// The reader with fractional seconds, shared by everything that reads the
// engine's history times; a stamp without them gives nothing.
std::optional<QDateTime> frac(const QString& text);
// Without fractional seconds; a stamp with them gives nothing.
std::optional<QDateTime> whole(const QString& text);
// frac, else whole.
std::optional<QDateTime> read(const QString& text);

}  // namespace HistoryDate
