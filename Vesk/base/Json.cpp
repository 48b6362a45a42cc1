/*
 * Turns bytes and files into Qt JSON objects and arrays, writes them back as text, and reads typed
 * values out of an object. A parse counts only when the syntax is right and the top level has the
 * wanted kind. The Reader methods go through present() and then check the type, recording a
 * mismatch through fail(). As fail() keeps the first message, a caller can read all its keys and
 * ask ok() once at the end.
 */
#include "base/Json.h"

#include <cmath>

namespace Json {

std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QJsonArray> parseArray(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array();
}

Files::Read<QJsonObject> objectFile(const QString& path)
{
    const auto bytes = Files::contents(path);
    if (bytes.isMissing()) return Files::Read<QJsonObject>::missing();
    if (bytes.isUnreadable()) return Files::Read<QJsonObject>::unreadable(bytes.reason());
    QJsonParseError error;
    // Dereferenced only here, after the missing and unreadable cases have returned.
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return Files::Read<QJsonObject>::unreadable(QStringLiteral("not JSON: ") + error.errorString());
    // Text such as [1] parses well and ends here, so its reason differs from that of a syntax
    // error.
    if (!doc.isObject()) return Files::Read<QJsonObject>::unreadable(QStringLiteral("not a JSON object"));
    return Files::Read<QJsonObject>::of(doc.object());
}

std::optional<QJsonObject> readObject(const QString& path)
{
    return objectFile(path).optional();
}

std::optional<qint64> wholeNumberOf(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // 9e15 stays below 2^53, where every whole number is still exact.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) return std::nullopt;
    // The cast loses nothing after these tests: 12.0 gives 12, while 12.5 fails the floor test and
    // 9.1e15 the range test.
    return static_cast<qint64>(d);
}

QByteArray write(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QByteArray write(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// With known keys a and b, an original {a:1, b:2, x:3} and an encoding {a:5} give {a:5, x:3}: a is
// fresh, b stays removed and x survives. A known key left out of knownKeys would come back from
// the original after its removal.
QJsonObject keepUnknown(const QJsonObject& original, const QJsonObject& encoded, const QStringList& knownKeys)
{
    QJsonObject out = encoded;
    for (auto it = original.begin(); it != original.end(); ++it) {
        // The second test lets the encoding win when it writes a key that is not in the list.
        if (!knownKeys.contains(it.key()) && !out.contains(it.key()))
            out.insert(it.key(), it.value());
    }
    return out;
}

std::optional<QJsonValue> Reader::present(const QString& key) const
{
    // value() answers undefined for an absent key, so absence and an explicit null leave the same
    // way, without an error.
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

std::optional<QString> Reader::text(const QString& key)
{
    const auto v = present(key);
    if (!v) return std::nullopt;
    if (!v->isString()) { fail(key + ": not text"); return std::nullopt; }
    return v->toString();
}

std::optional<QString> Reader::requiredText(const QString& key)
{
    const auto v = text(key);
    // text() also gives nothing for a wrong type, but has then already failed the reader with "not
    // text". Only a reader still ok can be short of the key itself.
    if (!v && ok()) fail(key + ": missing");
    return v;
}

std::optional<bool> Reader::boolean(const QString& key)
{
    const auto v = present(key);
    if (!v) return std::nullopt;
    if (!v->isBool()) { fail(key + ": not a Boolean"); return std::nullopt; }
    return v->toBool();
}

std::optional<double> Reader::number(const QString& key)
{
    const auto v = present(key);
    if (!v) return std::nullopt;
    if (!v->isDouble()) { fail(key + ": not a number"); return std::nullopt; }
    return v->toDouble();
}

std::optional<qint64> Reader::integer(const QString& key)
{
    const auto v = present(key);
    if (!v) return std::nullopt;
    // Non-numbers are refused in here too, so 12.5 and the text "12" give the same message.
    const auto whole = wholeNumberOf(*v);
    if (!whole) fail(key + ": not a whole number");
    return whole;
}

std::optional<QStringList> Reader::textList(const QString& key)
{
    const auto v = present(key);
    if (!v) return std::nullopt;
    auto list = textListOf(*v);
    if (!list) fail(key + ": not a list of texts");
    return list;
}

std::optional<QJsonObject> Reader::object(const QString& key)
{
    const auto v = present(key);
    if (!v) return std::nullopt;
    if (!v->isObject()) { fail(key + ": not an object"); return std::nullopt; }
    return v->toObject();
}

std::optional<QJsonArray> Reader::array(const QString& key)
{
    const auto v = present(key);
    if (!v) return std::nullopt;
    if (!v->isArray()) { fail(key + ": not a list"); return std::nullopt; }
    return v->toArray();
}

std::optional<QString> textOf(const QJsonValue& value)
{
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<QStringList> textListOf(const QJsonValue& value)
{
    if (!value.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : value.toArray()) {
        // One element of another kind, null included, refuses the whole list. An empty array still
        // gives an empty list, which is not the same as nothing.
        if (!item.isString()) return std::nullopt;
        out << item.toString();
    }
    return out;
}

}  // namespace Json
