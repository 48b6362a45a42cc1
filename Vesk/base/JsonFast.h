#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>
#include <string_view>

// One JSON document read front to back with simdjson's On-Demand parser, for the
// decoders of large answers and files: they read straight into their records
// without building a tree. The reads are strict: a value of another kind than
// asked for reads as nothing, and so does anything malformed, anywhere in the
// document, values skipped included. A text holding half a surrogate pair (\ud800
// alone) reads with U+FFFD in its place, as many writers of JSON produce one when
// they cut a text between the halves.
//
// The parser reads up to SIMDJSON_PADDING bytes past the end of what it is given,
// so the bytes are copied once into a padded buffer (a millisecond for 8 MB).
class JsonFast {
public:
    using Value = simdjson::ondemand::value;
    using Object = simdjson::ondemand::object;
    using Array = simdjson::ondemand::array;
    using Field = simdjson::ondemand::field;

    // The bytes must outlive the reader and every value read from it.
    explicit JsonFast(const QByteArray& bytes);
    JsonFast(const JsonFast&) = delete;
    JsonFast& operator=(const JsonFast&) = delete;

    // The document's value, an object or an array: nothing when the bytes do not
    // start as JSON (or hold a lone scalar). Asked for once.
    std::optional<Value> value();
    // Once the value is read: whether only white space follows it.
    bool finished();

    // Scalars; nothing for a value of another kind or a malformed one.
    static std::optional<QString> text(Value& value);
    static std::optional<double> number(Value& value);
    // A whole number that fits 64 bits, written as such or not (12.0 and 1e3 count).
    static std::optional<qint64> integer(Value& value);
    // A whole number small enough to be exact in a double (up to 9e15), as the
    // QJsonValue readers of base/Json take them.
    static std::optional<qint64> wholeNumber(Value& value);
    static std::optional<bool> truth(Value& value);
    // Reads a null when one comes and answers whether it did.
    static bool null(Value& value);
    // Reads and drops a value of any kind; false when it is not well-formed.
    static bool skip(Value& value);

    // A member's key, unescaped; valid until the next key is read. Nothing when
    // the key is malformed.
    static std::optional<std::string_view> key(Field& field);
    // The same as text, for the keys of maps.
    static std::optional<QString> keyText(Field& field);

    // An object's members, each handed to `onKey(key, value)`, which reads or
    // skips the value and answers false to stop; false when anything failed.
    template <typename OnKey>
    static bool members(Object object, OnKey onKey)
    {
        for (auto item : object) {
            Field field;
            if (std::move(item).get(field)) return false;
            const auto name = key(field);
            if (!name || !onKey(*name, field.value())) return false;
        }
        return true;
    }
    template <typename OnKey>
    static bool members(Value& value, OnKey onKey)
    {
        Object object;
        if (value.get_object().get(object)) return false;
        return members(object, onKey);
    }

    // An array's elements, each handed to `onItem(value)`; false when anything failed.
    template <typename OnItem>
    static bool items(Array array, OnItem onItem)
    {
        for (auto item : array) {
            Value element;
            if (std::move(item).get(element) || !onItem(element)) return false;
        }
        return true;
    }
    template <typename OnItem>
    static bool items(Value& value, OnItem onItem)
    {
        Array array;
        if (value.get_array().get(array)) return false;
        return items(array, onItem);
    }

    // A member whose key came: it must read (null does not).
    template <typename T, typename Read>
    static bool required(Value& value, T& member, Read read)
    {
        auto v = read(value);
        if (!v) return false;
        member = std::move(*v);
        return true;
    }
    // An optional member: null is none, anything else must read.
    template <typename T, typename Read>
    static bool optional(Value& value, std::optional<T>& member, Read read)
    {
        if (null(value)) {
            member.reset();
            return true;
        }
        member = read(value);
        return member.has_value();
    }

    // An object whose every value reads the same way, by key (the last of a key
    // that comes twice).
    template <typename T, typename Read>
    static std::optional<QMap<QString, T>> mapOf(Value& value, Read read)
    {
        Object object;
        if (value.get_object().get(object)) return std::nullopt;
        QMap<QString, T> out;
        for (auto item : object) {
            Field field;
            if (std::move(item).get(field)) return std::nullopt;
            auto name = keyText(field);
            if (!name) return std::nullopt;
            auto v = read(field.value());
            if (!v) return std::nullopt;
            out.insert(std::move(*name), std::move(*v));
        }
        return out;
    }

    // A list of texts.
    static std::optional<QStringList> textList(Value& value);

private:
    static bool skip(Value& value, int depth);

    simdjson::padded_string m_bytes;
    simdjson::ondemand::parser m_parser;
    simdjson::ondemand::document m_document;
    bool m_ok = false;
};
