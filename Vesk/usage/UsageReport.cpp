#include "usage/UsageReport.h"

#include "usage/JsonScan.h"


namespace {

using namespace JsonRead;

using Kind = JsonScan::Kind;

std::optional<UsageReport::Tokens> tokens(JsonScan& s)
{
    UsageReport::Tokens t;
    bool seen[4] = {};
    if (!s.beginObject()) return std::nullopt;
    QByteArrayView key;
    while (s.nextKey(&key)) {
        if (key == "input") seen[0] = required(s, t.input, integer);
        else if (key == "output") seen[1] = required(s, t.output, integer);
        else if (key == "cache_write") seen[2] = required(s, t.cache_write, integer);
        else if (key == "cache_read") seen[3] = required(s, t.cache_read, integer);
        else s.skip();
    }
    if (!s.ok() || !(seen[0] && seen[1] && seen[2] && seen[3])) return std::nullopt;
    return t;
}

std::optional<QMap<QString, UsageReport::Tokens>> tokenMap(JsonScan& s) { return mapOf<UsageReport::Tokens>(s, tokens); }

std::optional<UsageReport::Window> window(JsonScan& s)
{
    UsageReport::Window w;
    bool name = false, pct = false, resets = false;
    if (!s.beginObject()) return std::nullopt;
    QByteArrayView key;
    while (s.nextKey(&key)) {
        if (key == "name") name = required(s, w.name, text);
        else if (key == "pct") pct = required(s, w.pct, integer);
        else if (key == "resets") resets = required(s, w.resets, text);
        else if (key == "resetsAt") optional(s, w.resetsAt, number);
        else s.skip();
    }
    if (!s.ok() || !(name && pct && resets)) return std::nullopt;
    return w;
}

std::optional<QStringList> textList(JsonScan& s)
{
    QStringList out;
    if (!s.beginArray()) return std::nullopt;
    while (s.nextItem()) {
        auto t = s.text();
        if (!t) return std::nullopt;
        out << *t;
    }
    if (!s.ok()) return std::nullopt;
    return out;
}

std::optional<UsageReport::Limits> readLimits(JsonScan& s)
{
    UsageReport::Limits l;
    bool at = false, windows = false;
    if (!s.beginObject()) return std::nullopt;
    QByteArrayView key;
    while (s.nextKey(&key)) {
        if (key == "at") {
            at = required(s, l.at, number);
        } else if (key == "windows") {
            l.windows.clear();
            if (!s.beginArray()) return std::nullopt;
            while (s.nextItem()) {
                auto w = window(s);
                if (!w) return std::nullopt;
                l.windows << *w;
            }
            windows = s.ok();
        } else if (key == "notes") {
            optional(s, l.notes, textList);
        } else {
            s.skip();
        }
    }
    if (!s.ok() || !(at && windows)) return std::nullopt;
    return l;
}

std::optional<QList<UsageReport::Reading>> readHistory(JsonScan& s)
{
    // A year of readings repeats a handful of window names: each name is made
    // once and shared, found again by its bytes.
    QList<std::pair<QByteArray, QString>> names;
    auto nameOf = [&names](QByteArrayView key) -> const QString& {
        for (const auto& [bytes, name] : names)
            if (bytes == key) return name;
        names.append({key.toByteArray(), JsonScan::keyText(key)});
        return names.constLast().second;
    };
    QList<UsageReport::Reading> out;
    qsizetype width = 4;
    if (!s.beginArray()) return std::nullopt;
    while (s.nextItem()) {
        UsageReport::Reading reading;
        reading.values.reserve(width);
        if (!s.beginObject()) return std::nullopt;
        QByteArrayView key;
        while (s.nextKey(&key)) {
            const QString& name = nameOf(key);
            const auto value = s.number();
            if (!value) return std::nullopt;
            reading.values.append({name, *value});
        }
        if (!s.ok()) return std::nullopt;
        width = qMax(width, reading.values.size());
        out.append(std::move(reading));
    }
    if (!s.ok()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<double> UsageReport::Reading::value(const QString& key) const
{
    for (auto it = values.crbegin(); it != values.crend(); ++it)
        if (it->first == key) return it->second;
    return std::nullopt;
}

QStringList UsageReport::Reading::keys() const
{
    QStringList out;
    for (const auto& [key, v] : values)
        if (!out.contains(key)) out << key;
    return out;
}

std::optional<UsageReport> UsageReport::decode(const QByteArray& bytes)
{
    JsonScan s(bytes);
    UsageReport r;
    bool seen[8] = {};
    const bool read = members(s, [&](QByteArrayView key) {
        if (key == "days") seen[0] = required(s, r.days, integer);
        else if (key == "from") seen[1] = required(s, r.from, text);
        else if (key == "total") seen[2] = required(s, r.total, tokens);
        else if (key == "by_day") seen[3] = required(s, r.by_day, tokenMap);
        else if (key == "by_source") seen[4] = required(s, r.by_source, tokenMap);
        else if (key == "by_model") seen[5] = required(s, r.by_model, tokenMap);
        else if (key == "by_project") seen[6] = required(s, r.by_project, tokenMap);
        else if (key == "ties_out") seen[7] = required(s, r.ties_out, truth);
        else if (key == "limits") optional(s, r.limits, readLimits);
        else if (key == "requests_24h") optional(s, r.requests_24h, integer);
        else if (key == "requests_7d") optional(s, r.requests_7d, integer);
        else if (key == "period") optional(s, r.period, text);
        else if (key == "period_requests") optional(s, r.period_requests, integer);
        else if (key == "history") optional(s, r.history, readHistory);
        else s.skip();
    });
    if (!read || !all(seen) || !s.finished()) return std::nullopt;
    return r;
}
