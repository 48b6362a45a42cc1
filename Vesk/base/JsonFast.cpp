/*
 * Reads JSON with simdjson's forward-only parser and converts each value to a Qt or plain type as
 * it passes. The constructor indexes the padded copy, value() hands out the root, and callers
 * descend with members() and items(), whose callbacks read or skip what they are given. Texts and
 * keys that simdjson refuses with a string error get a second reading by unescapeLoosely(). Faults
 * may show only when a value is reached, so every result must be checked, and finished() asked
 * after the root has been read.
 */
#include "base/JsonFast.h"

#include <cmath>

namespace {

// Deeper nesting is refused rather than followed, as QJsonDocument does.
constexpr int kDeepest = 1024;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads four hex digits, so 00e9 gives 0xE9. The pointer moves only on success, and reading stops
// at the first character that is no digit, so a closing quote is never passed.
bool hex4(const char*& p, unsigned& out)
{
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigit(p[i]);
        if (d < 0) return false;
        out = out * 16 + unsigned(d);
    }
    p += 4;
    return true;
}

// Each branch puts the top bits in the lead byte and six bits in each byte after it: U+00E9
// becomes C3 A9. Surrogates must be replaced before the call, as they have no valid UTF-8 form.
void appendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// simdjson refuses a text with half a surrogate pair; this reads such a text
// (from just past its opening quote) with U+FFFD for each lone half, and still
// refuses any other fault. The parser has checked that a closing quote comes and
// that the bytes are UTF-8.
std::optional<std::string> unescapeLoosely(const char* p)
{
    std::string out;
    for (;;) {
        const char c = *p++;
        if (c == '"') return out;
        if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        switch (*p++) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            unsigned cp;
            if (!hex4(p, cp)) return std::nullopt;
            // Looking at p[1] is in bounds: p[0] is a backslash there, so the closing quote is
            // still to come.
            if (cp >= 0xD800 && cp <= 0xDBFF && p[0] == '\\' && p[1] == 'u') {
                const char* next = p + 2;
                unsigned low;
                if (!hex4(next, low)) return std::nullopt;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    p = next;
                }  // else the next escape is read on its own
            }
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
            appendUtf8(out, cp);
            break;
        }
        default: return std::nullopt;
        }
    }
}

QString qstring(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

JsonFast::JsonFast(const QByteArray& bytes) : m_bytes(bytes.constData(), size_t(bytes.size()))
{
    m_ok = !m_parser.iterate(m_bytes).get(m_document);
}

std::optional<JsonFast::Value> JsonFast::value()
{
    Value out;
    // simdjson's get() returns an error code, so a true result means failure, here and in the
    // reads below.
    if (!m_ok || m_document.get_value().get(out)) return std::nullopt;
    return out;
}

bool JsonFast::finished()
{
    const char* at = nullptr;
    return m_ok && m_document.current_location().get(at) == simdjson::OUT_OF_BOUNDS;
}

std::optional<QString> JsonFast::text(Value& value)
{
    // The raw token first: reading the text moves past it, also when it fails.
    const std::string_view raw = value.raw_json_token();
    std::string_view s;
    const auto error = value.get_string().get(s);
    if (!error) return qstring(s);
    // Only a string error on a real string earns the loose reading; a value of another kind gives
    // nothing.
    if (error != simdjson::STRING_ERROR || raw.empty() || raw.front() != '"') return std::nullopt;
    const auto loose = unescapeLoosely(raw.data() + 1);
    if (!loose) return std::nullopt;
    return qstring(*loose);
}

std::optional<double> JsonFast::number(Value& value)
{
    double d;
    if (value.get_double().get(d)) return std::nullopt;
    return d;
}

std::optional<qint64> JsonFast::integer(Value& value)
{
    int64_t i;
    if (!value.get_int64().get(i)) return i;
    // Written with a fraction or an exponent (12.0, 1e3), or past 64 bits.
    double d;
    if (value.get_double().get(d)) return std::nullopt;
    // The upper bound is 2^63, one past the largest qint64, and is excluded because casting it
    // would overflow. The lower bound, -2^63, fits and is allowed.
    if (std::floor(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return qint64(d);
}

std::optional<qint64> JsonFast::wholeNumber(Value& value)
{
    const auto i = integer(value);
    // 12.0 passes as 12, and 9e15 itself is still accepted; one more is refused.
    if (!i || *i > 9'000'000'000'000'000 || *i < -9'000'000'000'000'000) return std::nullopt;
    return i;
}

std::optional<bool> JsonFast::truth(Value& value)
{
    bool b;
    if (value.get_bool().get(b)) return std::nullopt;
    return b;
}

// A value that is not null is left unread, so optional() can go on to read the same value.
bool JsonFast::null(Value& value)
{
    bool isNull = false;
    return !value.is_null().get(isNull) && isNull;
}

std::optional<std::string_view> JsonFast::key(Field& field)
{
    // Kept for a key with half a surrogate pair, which never names a known member.
    static thread_local std::string loose;
    // Points just past the opening quote, which is where unescapeLoosely() expects to start.
    const char* raw = field.key().raw();
    // Most keys have no escapes: answered in place, up to the closing quote the
    // parser has seen.
    const char* end = raw;
    while (*end != '"' && *end != '\\') ++end;
    if (*end == '"') return std::string_view(raw, size_t(end - raw));
    std::string_view s;
    const auto error = field.unescaped_key().get(s);
    if (!error) return s;
    if (error != simdjson::STRING_ERROR) return std::nullopt;
    auto k = unescapeLoosely(raw);
    if (!k) return std::nullopt;
    loose = std::move(*k);
    return std::string_view(loose);
}

std::optional<QString> JsonFast::keyText(Field& field)
{
    const auto k = key(field);
    if (!k) return std::nullopt;
    return qstring(*k);
}

std::optional<QStringList> JsonFast::textList(Value& value)
{
    QStringList out;
    const bool read = items(value, [&out](Value& v) {
        auto t = text(v);
        // Answering false ends the walk, so one bad element discards the texts already gathered.
        if (!t) return false;
        out << std::move(*t);
        return true;
    });
    if (!read) return std::nullopt;
    return out;
}

bool JsonFast::skip(Value& value)
{
    return skip(value, 0);
}

bool JsonFast::skip(Value& value, int depth)
{
    // Depth counts from the value being skipped, not from the document's root. The bound keeps
    // hostile or broken nesting from exhausting the stack through recursion.
    if (depth >= kDeepest) return false;
    simdjson::ondemand::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
    case simdjson::ondemand::json_type::object:
        return members(value, [depth](std::string_view, Value& v) { return skip(v, depth + 1); });
    case simdjson::ondemand::json_type::array:
        return items(value, [depth](Value& v) { return skip(v, depth + 1); });
    case simdjson::ondemand::json_type::string: {
        // Taken before get_string(), which moves past the token. The type is known to be a string,
        // so the first character is the quote to step over.
        const std::string_view raw = value.raw_json_token();
        std::string_view s;
        const auto error = value.get_string().get(s);
        return !error || (error == simdjson::STRING_ERROR && unescapeLoosely(raw.data() + 1));
    }
    case simdjson::ondemand::json_type::number: return number(value).has_value();
    case simdjson::ondemand::json_type::boolean: return truth(value).has_value();
    case simdjson::ondemand::json_type::null: return null(value);
    }
    return false;
}
