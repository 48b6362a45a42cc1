/*
 * Decodes the engine's JSON for turns and gives each turn its id, the answer text to show and a
 * hash. Both decoders send their objects through turn(), which refuses a record lacking a required
 * key, and both fail on text left after the value. The id is built through promptKey(), which
 * bounds the share a long prompt takes in it.
 */
#include "history/HistoryTurn.h"

#include "base/JsonFast.h"
#include "base/Text.h"

#include <QHashFunctions>
#include <algorithm>

namespace {

using J = JsonFast;
using Value = JsonFast::Value;

std::optional<HistoryTurn> turn(Value& v)
{
    HistoryTurn t;
    // One flag for each required key; the five optional keys have none. An answer may be empty but
    // must be present, and shownAnswer() covers the empty case.
    bool seen[6] = {};
    const bool read = J::members(v, [&](std::string_view key, Value& m) {
        if (key == "prompt") return seen[0] = J::required(m, t.prompt, J::text);
        if (key == "answer") return seen[1] = J::required(m, t.answer, J::text);
        if (key == "images") return seen[2] = J::required(m, t.images, J::textList);
        if (key == "tools") return seen[3] = J::required(m, t.tools, J::wholeNumber);
        if (key == "out") return seen[4] = J::required(m, t.out, J::wholeNumber);
        if (key == "in") return seen[5] = J::required(m, t.in, J::wholeNumber);
        if (key == "at") return J::optional(m, t.at, J::text);
        if (key == "also") return J::optional(m, t.also, J::textList);
        if (key == "working") return J::optional(m, t.working, J::truth);
        if (key == "uuid") return J::optional(m, t.uuid, J::text);
        if (key == "byClaude") return J::optional(m, t.byClaude, J::truth);
        return J::skip(m);
    });
    if (!read || !std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; })) return std::nullopt;
    return t;
}

}  // namespace

std::optional<HistoryTurn> HistoryTurn::decode(const QByteArray& json)
{
    JsonFast reader(json);
    auto root = reader.value();
    if (!root) return std::nullopt;
    auto t = turn(*root);
    if (!t || !reader.finished()) return std::nullopt;
    return t;
}

std::optional<QList<HistoryTurn>> HistoryTurn::decodeList(const QByteArray& json)
{
    JsonFast reader(json);
    auto root = reader.value();
    if (!root) return std::nullopt;
    QList<HistoryTurn> out;
    const bool read = J::items(*root, [&out](Value& v) {
        auto t = turn(v);
        if (t) out.append(std::move(*t));
        return t.has_value();
    });
    if (!read || !reader.finished()) return std::nullopt;
    return out;
}

// Length in code units is only an upper bound: 30 emoji of two units each make 60 units, so they
// take the slower path although they are under 40 characters.
QString promptKey(const QString& prompt)
{
    // Short prompts need no grapheme walk: 40 code units are at most 40 characters.
    return prompt.size() <= 40 ? prompt : Text::graphemeCut(prompt, 40);
}

QString HistoryTurn::id() const
{
    // Turns with the same time and the same first 40 characters share an id; without a time the
    // prompt alone decides.
    return at.value_or(QString()) + promptKey(prompt);
}

QString HistoryTurn::shownAnswer() const
{
    // The order of checks matters: written text wins even while the turn is working, and a working
    // turn is never shown as stopped.
    if (!answer.isEmpty()) return answer;
    if (working.value_or(false))
        return QStringLiteral("_Claude is still working on this (") + QString::number(tools) +
               QStringLiteral(" tool calls so far). Open the session again for the answer._");
    // The prefix leaves the bracket open, so any wording after it matches.
    if (prompt.startsWith(QLatin1String("[Request interrupted"))) return QStringLiteral("_Stopped._");
    return QStringLiteral("_No written answer: this turn only used tools._");
}

size_t qHash(const HistoryTurn& t, size_t seed)
{
    // Equal turns hash alike although also, working and byClaude are left out; equality tells
    // apart turns that differ only there.
    return qHashMulti(seed, t.at.value_or(QString()), t.prompt, t.answer, t.images.join(QChar(0)), t.tools, t.out, t.in,
                      t.uuid.value_or(QString()));
}
