/*
 * Turns a folder into JSON and back, standing alone through decode or as part of a larger document
 * through read.
 */
#include "history/HistoryFolder.h"

#include "base/JsonFast.h"

#include <QHashFunctions>

template <typename Value>
std::optional<HistoryFolder> HistoryFolder::read(Value& object)
{
    using J = JsonFast;
    HistoryFolder f;
    bool id = false, name = false;
    const bool whole = J::members(object, [&](std::string_view key, Value& m) {
        if (key == "id") return id = J::required(m, f.id, J::text);
        if (key == "name") return name = J::required(m, f.name, J::text);
        return J::skip(m);
    });
    // A missing key leaves its flag false, so an absent name is refused and never read as an empty
    // one.
    if (!whole || !id || !name) return std::nullopt;
    return f;
}

// The template's body is visible only here, so other files link against this instantiation.
template std::optional<HistoryFolder> HistoryFolder::read(JsonFast::Value&);

std::optional<HistoryFolder> HistoryFolder::decode(const QByteArray& json)
{
    JsonFast reader(json);
    auto root = reader.value();
    if (!root) return std::nullopt;
    auto f = read(*root);
    if (!f || !reader.finished()) return std::nullopt;
    return f;
}

QJsonObject HistoryFolder::encode() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

size_t qHash(const HistoryFolder& f, size_t seed)
{
    return qHashMulti(seed, f.id, f.name);
}
