#include "usage/UsageReport.h"

#include "usage/ReportDecoding.h"

using ReportDecoding::Fields;

namespace {

std::optional<UsageReport::Tokens> tokensOf(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    Fields f(value.toObject());
    UsageReport::Tokens t;
    t.input = f.integer(QLatin1StringView("input"));
    t.output = f.integer(QLatin1StringView("output"));
    t.cache_write = f.integer(QLatin1StringView("cache_write"));
    t.cache_read = f.integer(QLatin1StringView("cache_read"));
    if (!f.ok()) return std::nullopt;
    return t;
}

std::optional<QMap<QString, UsageReport::Tokens>> tokenMap(Fields& fields, const char* key)
{
    const QJsonObject object = fields.object(QLatin1StringView(key));
    if (!fields.ok()) return std::nullopt;
    auto map = ReportDecoding::map<UsageReport::Tokens>(object, tokensOf);
    if (!map) fields.fail();
    return map;
}

std::optional<UsageReport::Window> windowOf(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    Fields f(value.toObject());
    UsageReport::Window w;
    w.name = f.text(QLatin1StringView("name"));
    w.pct = f.integer(QLatin1StringView("pct"));
    w.resets = f.text(QLatin1StringView("resets"));
    w.resetsAt = f.maybeNumber(QLatin1StringView("resetsAt"));
    if (!f.ok()) return std::nullopt;
    return w;
}

std::optional<UsageReport::Limits> limitsOf(const QJsonObject& object)
{
    Fields f(object);
    UsageReport::Limits l;
    l.at = f.number(QLatin1StringView("at"));
    const QJsonArray windows = f.array(QLatin1StringView("windows"));
    if (const auto notes = f.maybeArray(QLatin1StringView("notes"))) {
        QStringList lines;
        lines.reserve(notes->size());
        for (const QJsonValue& n : *notes) {
            if (!n.isString()) return std::nullopt;
            lines << n.toString();
        }
        l.notes = lines;
    }
    if (!f.ok()) return std::nullopt;
    l.windows.reserve(windows.size());
    for (const QJsonValue& w : windows) {
        auto window = windowOf(w);
        if (!window) return std::nullopt;
        l.windows << *window;
    }
    return l;
}

std::optional<QList<UsageReport::Reading>> historyOf(const QJsonArray& entries)
{
    QList<UsageReport::Reading> out;
    out.reserve(entries.size());
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) return std::nullopt;
        const QJsonObject object = entry.toObject();
        UsageReport::Reading reading;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isDouble()) return std::nullopt;
            reading.insert(it.key(), it.value().toDouble());
        }
        out << reading;
    }
    return out;
}

}  // namespace

std::optional<UsageReport> UsageReport::decode(const QByteArray& bytes)
{
    const auto object = ReportDecoding::document(bytes);
    if (!object) return std::nullopt;
    Fields f(*object);
    UsageReport r;
    r.days = f.integer(QLatin1StringView("days"));
    r.from = f.text(QLatin1StringView("from"));
    const auto total = tokensOf(f.object(QLatin1StringView("total")));
    if (!f.ok() || !total) return std::nullopt;
    r.total = *total;
    for (auto [member, key] : {std::pair{&r.by_day, "by_day"}, std::pair{&r.by_source, "by_source"},
                               std::pair{&r.by_model, "by_model"}, std::pair{&r.by_project, "by_project"}}) {
        auto map = tokenMap(f, key);
        if (!map) return std::nullopt;
        *member = std::move(*map);
    }
    if (const auto limits = f.maybeObject(QLatin1StringView("limits"))) {
        r.limits = limitsOf(*limits);
        if (!r.limits) return std::nullopt;
    }
    r.ties_out = f.truth(QLatin1StringView("ties_out"));
    r.requests_24h = f.maybeInteger(QLatin1StringView("requests_24h"));
    r.requests_7d = f.maybeInteger(QLatin1StringView("requests_7d"));
    r.period = f.maybeText(QLatin1StringView("period"));
    r.period_requests = f.maybeInteger(QLatin1StringView("period_requests"));
    if (const auto history = f.maybeArray(QLatin1StringView("history"))) {
        r.history = historyOf(*history);
        if (!r.history) return std::nullopt;
    }
    if (!f.ok()) return std::nullopt;
    return r;
}
