/*
 * Decodes the engine's JSON straight into UsageReport, with no tree in between. Each object has a
 * reader that dispatches on the key, notes which required keys arrived and skips keys it doesn't
 * know. A reader that fails returns nothing, which makes its caller fail as well, so decode()
 * hands out a complete report or none.
 */
#include "usage/UsageReport.h"

#include "base/JsonFast.h"

#include <algorithm>

namespace {

using J = JsonFast;
using Value = JsonFast::Value;

// All four counts must be present: an object with only "input" and "output" gives nothing rather
// than zeros for the rest.
std::optional<UsageReport::Tokens> tokens(Value& v)
{
    UsageReport::Tokens t;
    bool seen[4] = {};
    const bool read = J::members(v, [&](std::string_view key, Value& m) {
        // The assignment's value is also the return value, so a failed read leaves the flag false
        // and tells members() about it in one step.
        if (key == "input") return seen[0] = J::required(m, t.input, J::integer);
        if (key == "output") return seen[1] = J::required(m, t.output, J::integer);
        if (key == "cache_write") return seen[2] = J::required(m, t.cache_write, J::integer);
        if (key == "cache_read") return seen[3] = J::required(m, t.cache_read, J::integer);
        return J::skip(m);
    });
    if (!read || !(seen[0] && seen[1] && seen[2] && seen[3])) return std::nullopt;
    return t;
}

std::optional<QMap<QString, UsageReport::Tokens>> tokenMap(Value& v)
{
    return J::mapOf<UsageReport::Tokens>(v, tokens);
}

std::optional<UsageReport::Window> window(Value& v)
{
    UsageReport::Window w;
    bool name = false, pct = false, resets = false;
    const bool read = J::members(v, [&](std::string_view key, Value& m) {
        if (key == "name") return name = J::required(m, w.name, J::text);
        if (key == "pct") return pct = J::required(m, w.pct, J::integer);
        if (key == "resets") return resets = J::required(m, w.resets, J::text);
        // resetsAt has no flag, so a window without it is still accepted.
        if (key == "resetsAt") return J::optional(m, w.resetsAt, J::number);
        return J::skip(m);
    });
    if (!read || !(name && pct && resets)) return std::nullopt;
    return w;
}

std::optional<UsageReport::Limits> readLimits(Value& v)
{
    UsageReport::Limits l;
    bool at = false, windows = false;
    const bool read = J::members(v, [&](std::string_view key, Value& m) {
        if (key == "at") return at = J::required(m, l.at, J::number);
        if (key == "windows") {
            // Should the key come twice, the second list replaces the first instead of being added
            // to it.
            l.windows.clear();
            return windows = J::items(m, [&l](Value& item) {
                auto w = window(item);
                if (w) l.windows << std::move(*w);
                // One unreadable window fails the whole list, and with it the limits.
                return w.has_value();
            });
        }
        if (key == "notes") return J::optional(m, l.notes, J::textList);
        return J::skip(m);
    });
    if (!read || !(at && windows)) return std::nullopt;
    return l;
}

std::optional<QList<UsageReport::Reading>> readHistory(Value& v)
{
    // A year of readings repeats a handful of window names: each name is made
    // once and shared, found again by its bytes.
    QList<std::pair<std::string, QString>> names;
    // The returned reference points into names and the next append may move it, so the caller must
    // copy the name before asking for another. Copying a QString shares its text, which is what
    // saves the memory.
    auto nameOf = [&names](std::string_view key) -> const QString& {
        for (const auto& [bytes, name] : names)
            if (bytes == key) return name;
        names.append({std::string(key), QString::fromUtf8(key.data(), qsizetype(key.size()))});
        return names.constLast().second;
    };
    QList<UsageReport::Reading> out;
    qsizetype width = 4;
    const bool read = J::items(v, [&](Value& item) {
        UsageReport::Reading reading;
        // Room is reserved for the widest reading so far: after one with 6 values the next list
        // starts with space for 6, which spares regrowing it.
        reading.values.reserve(width);
        const bool whole = J::members(item, [&](std::string_view key, Value& m) {
            // Every member of a reading has to be a number; a single text value makes the whole
            // history unreadable.
            const auto value = J::number(m);
            if (value) reading.values.append({nameOf(key), *value});
            return value.has_value();
        });
        if (!whole) return false;
        width = qMax(width, reading.values.size());
        out.append(std::move(reading));
        return true;
    });
    if (!read) return std::nullopt;
    return out;
}

}  // namespace

// Searched from the back so that the last of repeated keys wins: for "a" 5 followed by "a" 7 the
// answer is 7.
std::optional<double> UsageReport::Reading::value(const QString& key) const
{
    for (auto it = values.crbegin(); it != values.crend(); ++it)
        if (it->first == key) return it->second;
    return std::nullopt;
}

// A repeated key is listed once, at the place where it first appears.
QStringList UsageReport::Reading::keys() const
{
    QStringList out;
    for (const auto& [key, v] : values)
        if (!out.contains(key)) out << key;
    return out;
}

std::optional<UsageReport> UsageReport::decode(const QByteArray& bytes)
{
    JsonFast json(bytes);
    auto root = json.value();
    if (!root) return std::nullopt;
    UsageReport r;
    bool seen[8] = {};
    const bool read = J::members(*root, [&](std::string_view key, Value& v) {
        if (key == "days") return seen[0] = J::required(v, r.days, J::integer);
        if (key == "from") return seen[1] = J::required(v, r.from, J::text);
        if (key == "total") return seen[2] = J::required(v, r.total, tokens);
        if (key == "by_day") return seen[3] = J::required(v, r.by_day, tokenMap);
        if (key == "by_source") return seen[4] = J::required(v, r.by_source, tokenMap);
        if (key == "by_model") return seen[5] = J::required(v, r.by_model, tokenMap);
        if (key == "by_project") return seen[6] = J::required(v, r.by_project, tokenMap);
        if (key == "ties_out") return seen[7] = J::required(v, r.ties_out, J::truth);
        if (key == "limits") return J::optional(v, r.limits, readLimits);
        if (key == "requests_24h") return J::optional(v, r.requests_24h, J::integer);
        if (key == "requests_7d") return J::optional(v, r.requests_7d, J::integer);
        if (key == "period") return J::optional(v, r.period, J::text);
        if (key == "period_requests") return J::optional(v, r.period_requests, J::integer);
        if (key == "history") return J::optional(v, r.history, readHistory);
        return J::skip(v);
    });
    // The eight flagged keys are mandatory, so a report without "ties_out" is refused while one
    // without "history" passes. finished() is asked last, once the members have been read.
    if (!read || !std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; }) || !json.finished())
        return std::nullopt;
    return r;
}
