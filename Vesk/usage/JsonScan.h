#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <cstddef>
#include <optional>

// A strict reader of one JSON document, read front to back without building a
// tree: the reports decode straight into their records, which keeps a year of
// usage (megabytes of JSON) quick to read on the main thread. Any fault (bad
// syntax, invalid UTF-8, a value of another kind than asked for, anything but
// white space after the document) marks the scan failed; a failed scan answers
// nothing more.
class JsonScan {
public:
    enum class Kind { object, array, text, number, truth, null, bad };

    explicit JsonScan(QByteArrayView bytes);

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    // The kind of the next value, without reading it.
    Kind peek();

    // An object: beginObject(), then nextKey() until it answers false. The key
    // is valid until the next call.
    bool beginObject();
    bool nextKey(QByteArrayView* key);
    // An array: beginArray(), then nextItem() before each element until it answers false.
    bool beginArray();
    bool nextItem();

    std::optional<QString> text();
    std::optional<double> number();
    // A number that is whole and fits a signed 64-bit integer.
    std::optional<qint64> integer();
    std::optional<bool> truth();
    // Reads a null when one comes and answers whether it did.
    bool null();
    // Reads and drops one value of any kind.
    void skip();
    // True when only white space is left (and nothing failed).
    bool finished();

    // A key or text as a QString (for map keys).
    static QString keyText(QByteArrayView key);

private:
    void space();
    bool literal(const char* word);
    bool enter(Kind container);  // past the opening bracket of the expected kind
    bool rawString(QByteArrayView* out);
    void skipDepth(int depth);

    const char* m_at;
    const char* m_end;
    bool m_ok = true;
    bool m_first = false;  // the next key or item is the first of its object or array
    QByteArray m_buffer;   // a key or text with escapes, unescaped
};

// Decoding members with a scan: each reader answers a value or nothing.
namespace JsonRead {

// A member whose key came: a required value must read (null does not).
template <typename T, typename Read>
bool required(JsonScan& scan, T& member, Read read)
{
    auto v = read(scan);
    if (!v) {
        scan.fail();
        return false;
    }
    member = std::move(*v);
    return true;
}

// An optional member: null (or missing) is none; anything else must read.
template <typename T, typename Read>
void optional(JsonScan& scan, std::optional<T>& member, Read read)
{
    if (scan.null()) {
        member.reset();
        return;
    }
    auto v = read(scan);
    if (!v) scan.fail();
    member = std::move(v);
}

inline std::optional<qint64> integer(JsonScan& s) { return s.integer(); }
inline std::optional<double> number(JsonScan& s) { return s.number(); }
inline std::optional<QString> text(JsonScan& s) { return s.text(); }
inline std::optional<bool> truth(JsonScan& s) { return s.truth(); }

// An object's members, each handed to `onKey` with the scan at its value (which
// `onKey` reads or skips); false when the object does not read.
template <typename OnKey>
bool members(JsonScan& s, OnKey onKey)
{
    if (!s.beginObject()) return false;
    QByteArrayView key;
    while (s.nextKey(&key)) {
        onKey(key);
        if (!s.ok()) return false;
    }
    return s.ok();
}

// Whether every required member came.
template <std::size_t N>
bool all(const bool (&seen)[N])
{
    for (bool b : seen)
        if (!b) return false;
    return true;
}

// An object whose every value reads the same way, by key.
template <typename T, typename Read>
std::optional<QMap<QString, T>> mapOf(JsonScan& s, Read read)
{
    QMap<QString, T> out;
    if (!s.beginObject()) return std::nullopt;
    QByteArrayView key;
    while (s.nextKey(&key)) {
        const QString name = JsonScan::keyText(key);
        auto v = read(s);
        if (!v) return std::nullopt;
        out.insert(name, std::move(*v));
    }
    if (!s.ok()) return std::nullopt;
    return out;
}

}  // namespace JsonRead
