#include "usage/ActivityReport.h"

#include "usage/JsonScan.h"

namespace {

using namespace JsonRead;

std::optional<ActivityReport::Model> model(JsonScan& s)
{
    ActivityReport::Model m;
    bool input = false, output = false, claude = false;
    if (!s.beginObject()) return std::nullopt;
    QByteArrayView key;
    while (s.nextKey(&key)) {
        if (key == "input") input = required(s, m.input, integer);
        else if (key == "output") output = required(s, m.output, integer);
        else if (key == "claude") claude = required(s, m.claude, integer);
        else s.skip();
    }
    if (!s.ok() || !(input && output && claude)) return std::nullopt;
    return m;
}

std::optional<QMap<QString, qint64>> counts(JsonScan& s) { return mapOf<qint64>(s, integer); }

std::optional<ActivityReport::Day> day(JsonScan& s)
{
    ActivityReport::Day d;
    bool messages = false, tokens = false;
    if (!s.beginObject()) return std::nullopt;
    QByteArrayView key;
    while (s.nextKey(&key)) {
        if (key == "messages") messages = required(s, d.messages, integer);
        else if (key == "tokens") tokens = required(s, d.tokens, counts);
        else s.skip();
    }
    if (!s.ok() || !(messages && tokens)) return std::nullopt;
    return d;
}

std::optional<QMap<QString, ActivityReport::Model>> readModels(JsonScan& s) { return mapOf<ActivityReport::Model>(s, model); }
std::optional<QMap<QString, ActivityReport::Day>> readDays(JsonScan& s) { return mapOf<ActivityReport::Day>(s, day); }

}  // namespace

std::optional<ActivityReport> ActivityReport::decode(const QByteArray& bytes)
{
    JsonScan s(bytes);
    ActivityReport r;
    bool seen[10] = {};
    const bool read = members(s, [&](QByteArrayView key) {
        if (key == "period") seen[0] = required(s, r.period, text);
        else if (key == "sessions") seen[1] = required(s, r.sessions, integer);
        else if (key == "messages") seen[2] = required(s, r.messages, integer);
        else if (key == "active_days") seen[3] = required(s, r.active_days, integer);
        else if (key == "tokens_once") seen[4] = required(s, r.tokens_once, integer);
        else if (key == "tokens_claude") seen[5] = required(s, r.tokens_claude, integer);
        else if (key == "saved_tokens") seen[6] = required(s, r.saved_tokens, integer);
        else if (key == "models") seen[7] = required(s, r.models, readModels);
        else if (key == "days") seen[8] = required(s, r.days, readDays);
        else if (key == "ties_out") seen[9] = required(s, r.ties_out, truth);
        else if (key == "saved_until") optional(s, r.saved_until, text);
        else if (key == "checks") optional(s, r.checks, integer);
        else if (key == "check_messages") optional(s, r.check_messages, integer);
        else if (key == "peak_hour") optional(s, r.peak_hour, integer);
        else if (key == "favorite") optional(s, r.favorite, text);
        else s.skip();
    });
    if (!read || !all(seen) || !s.finished()) return std::nullopt;
    return r;
}
