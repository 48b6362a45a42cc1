/*
 * Decodes the bytes of an activity report into an ActivityReport, whole or not at all. decode
 * walks the root object member by member and leaves nested objects to small readers: models go
 * through model, days through day, whose token counts go through counts. model, day and decode
 * each keep a flag per required key and answer nothing when one is still unset at the end. Keys
 * that no branch names are skipped, so a report may carry more than is read here.
 */
#include "usage/ActivityReport.h"

#include "base/JsonFast.h"

#include <algorithm>

namespace {

using J = JsonFast;
using Value = JsonFast::Value;

std::optional<ActivityReport::Model> model(Value& v)
{
    ActivityReport::Model m;
    // A flag takes the result of reading its key, so it stays false when the key does not come.
    // The final test needs both parts: read speaks for the members that were there, the flags for
    // those that were not, as with an empty object.
    bool input = false, output = false, claude = false;
    const bool read = J::members(v, [&](std::string_view key, Value& x) {
        if (key == "input") return input = J::required(x, m.input, J::integer);
        if (key == "output") return output = J::required(x, m.output, J::integer);
        if (key == "claude") return claude = J::required(x, m.claude, J::integer);
        return J::skip(x);
    });
    if (!read || !(input && output && claude)) return std::nullopt;
    return m;
}

std::optional<QMap<QString, qint64>> counts(Value& v) { return J::mapOf<qint64>(v, J::integer); }

std::optional<ActivityReport::Day> day(Value& v)
{
    ActivityReport::Day d;
    bool messages = false, tokens = false;
    const bool read = J::members(v, [&](std::string_view key, Value& x) {
        if (key == "messages") return messages = J::required(x, d.messages, J::integer);
        if (key == "tokens") return tokens = J::required(x, d.tokens, counts);
        return J::skip(x);
    });
    if (!read || !(messages && tokens)) return std::nullopt;
    return d;
}

std::optional<QMap<QString, ActivityReport::Model>> readModels(Value& v) { return J::mapOf<ActivityReport::Model>(v, model); }
std::optional<QMap<QString, ActivityReport::Day>> readDays(Value& v) { return J::mapOf<ActivityReport::Day>(v, day); }

}  // namespace

std::optional<ActivityReport> ActivityReport::decode(const QByteArray& bytes)
{
    JsonFast json(bytes);
    auto root = json.value();
    if (!root) return std::nullopt;
    ActivityReport r;
    // One slot for each required key. A new required key needs an index of its own and a larger
    // array: a slot that no branch sets stays false, and decode would then refuse every report.
    bool seen[10] = {};
    const bool read = J::members(*root, [&](std::string_view key, Value& v) {
        if (key == "period") return seen[0] = J::required(v, r.period, J::text);
        if (key == "sessions") return seen[1] = J::required(v, r.sessions, J::integer);
        if (key == "messages") return seen[2] = J::required(v, r.messages, J::integer);
        if (key == "active_days") return seen[3] = J::required(v, r.active_days, J::integer);
        if (key == "tokens_once") return seen[4] = J::required(v, r.tokens_once, J::integer);
        if (key == "tokens_claude") return seen[5] = J::required(v, r.tokens_claude, J::integer);
        if (key == "saved_tokens") return seen[6] = J::required(v, r.saved_tokens, J::integer);
        if (key == "models") return seen[7] = J::required(v, r.models, readModels);
        if (key == "days") return seen[8] = J::required(v, r.days, readDays);
        if (key == "ties_out") return seen[9] = J::required(v, r.ties_out, J::truth);
        // From here on the keys are optional and set no flag, so a report without peak_hour still
        // decodes and leaves that member empty.
        if (key == "saved_until") return J::optional(v, r.saved_until, J::text);
        if (key == "checks") return J::optional(v, r.checks, J::integer);
        if (key == "check_messages") return J::optional(v, r.check_messages, J::integer);
        if (key == "peak_hour") return J::optional(v, r.peak_hour, J::integer);
        if (key == "favorite") return J::optional(v, r.favorite, J::text);
        return J::skip(v);
    });
    if (!read || !std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; }) || !json.finished())
        return std::nullopt;
    return r;
}
