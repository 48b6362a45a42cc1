/*
 * Turns a pinned prompt and answer into JSON and back, and derives its id and hash. Decoding opens
 * a reader over the bytes, hands the root value to the member-by-member parse, then checks that
 * the input is used up. The result is all or nothing: no half-filled pin is returned.
 */
#include "history/PinnedTurn.h"

#include "base/JsonFast.h"
#include "history/HistoryTurn.h"

#include <QHashFunctions>

template <typename Value>
std::optional<PinnedTurn> PinnedTurn::read(Value& object)
{
    using J = JsonFast;
    PinnedTurn p;
    bool seen[4] = {};
    const bool whole = J::members(object, [&](std::string_view key, Value& m) {
        if (key == "session") return seen[0] = J::required(m, p.session, J::text);
        if (key == "sessionTitle") return seen[1] = J::required(m, p.sessionTitle, J::text);
        if (key == "prompt") return seen[2] = J::required(m, p.prompt, J::text);
        if (key == "answer") return seen[3] = J::required(m, p.answer, J::text);
        if (key == "at") return J::optional(m, p.at, J::text);
        return J::skip(m);
    });
    // The callback never runs for an absent key, so a missing required text shows only as a false
    // entry in `seen`.
    if (!whole || !(seen[0] && seen[1] && seen[2] && seen[3])) return std::nullopt;
    return p;
}

// The template body lives here, so other files can link to it only through this instantiation.
template std::optional<PinnedTurn> PinnedTurn::read(JsonFast::Value&);

std::optional<PinnedTurn> PinnedTurn::decode(const QByteArray& json)
{
    JsonFast reader(json);
    auto root = reader.value();
    if (!root) return std::nullopt;
    auto p = read(*root);
    // Text left after the object rejects the whole input, even when the object itself was good.
    if (!p || !reader.finished()) return std::nullopt;
    return p;
}

QJsonObject PinnedTurn::encode() const
{
    QJsonObject o{{QStringLiteral("session"), session},
                  {QStringLiteral("sessionTitle"), sessionTitle},
                  {QStringLiteral("prompt"), prompt},
                  {QStringLiteral("answer"), answer}};
    if (at) o.insert(QStringLiteral("at"), *at);
    return o;
}

QString PinnedTurn::id() const
{
    return session + QLatin1Char('|') + at.value_or(QString()) + promptKey(prompt);
}

size_t qHash(const PinnedTurn& p, size_t seed)
{
    // An absent and an empty `at` hash alike though == tells them apart; equal pins still hash
    // equally.
    return qHashMulti(seed, p.session, p.sessionTitle, p.at.value_or(QString()), p.prompt, p.answer);
}
