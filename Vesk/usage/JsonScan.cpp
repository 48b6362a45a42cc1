/*
 * Reads a JSON document in one pass with a cursor, m_at, that moves towards m_end. Callers ask for
 * the kind of value they expect; peek looks at its first character, and the matching reader checks
 * the rest and moves the cursor past it. Objects and arrays are walked with a begin call and then
 * repeated next calls, with each value read or skipped in between. Failure is shared state: once
 * m_ok is false, peek answers bad and the next calls answer false, so loops end by themselves and
 * a caller may check once at the end.
 */
#include "usage/JsonScan.h"

#include <charconv>
#include <cmath>

namespace {

// Whole-buffer UTF-8 check, so texts can be converted without a check of their own.
bool validUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) more = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) more = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) more = 3, cp = c & 0x07;
        else return false;
        // A sequence cut off by the end of the buffer: a lead byte with two more to come needs
        // three bytes left, so end - p must be above 2.
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000)) return false;
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        p += more + 1;
    }
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(QByteArray& out, unsigned cp)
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

// skipDepth calls itself once per level, so this bounds the stack that a deeply nested document
// can use.
constexpr int kDeepest = 512;

// Most numbers of a report are short decimals ("1765540800.25", "42"): read as
// a whole mantissa and an exact power of ten, a division that rounds correctly
// while both stay exact in a double. Anything else goes to the full reader.
std::optional<double> exactDecimal(const char* from, const char* to)
{
    static constexpr double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = from < to && *from == '-';
    if (negative) ++from;
    quint64 mantissa = 0;
    int digits = 0;
    int fraction = -1;  // digits after the point, once one came
    for (const char* p = from; p < to; ++p) {
        if (*p == '.') {
            fraction = 0;
            continue;
        }
        if (*p < '0' || *p > '9') return std::nullopt;  // an exponent
        // Leading zeros do not use up precision: 0.00125 has 3 digits here and fraction 5, and is
        // read as 125 / 100000. Fifteen digits stay below 2^53, so the mantissa is exact.
        if (mantissa != 0 || *p != '0') ++digits;
        if (digits > 15) return std::nullopt;
        mantissa = mantissa * 10 + quint64(*p - '0');
        if (fraction >= 0) ++fraction;
    }
    // 1e22 is the largest power of ten that a double holds exactly, and the last entry of the
    // table.
    if (fraction > 22) return std::nullopt;
    double value = double(mantissa);
    if (fraction > 0) value /= tens[fraction];
    return negative ? -value : value;
}  // nesting beyond this is refused rather than followed

}  // namespace

// Keeps pointers into the caller's bytes and copies nothing, so the bytes must outlive the scan.
// The UTF-8 check covers the whole buffer up front, and a bad byte anywhere fails the scan before
// the first value.
JsonScan::JsonScan(QByteArrayView bytes) : m_at(bytes.data()), m_end(bytes.data() + bytes.size())
{
    if (!validUtf8(bytes)) m_ok = false;
}

void JsonScan::space()
{
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
}

// Moves past white space but leaves the value unread, and does not fail the scan itself. For
// literals the first letter decides: "nil" counts as null here and is refused when null() reads
// it.
JsonScan::Kind JsonScan::peek()
{
    if (!m_ok) return Kind::bad;
    space();
    if (m_at == m_end) return Kind::bad;
    switch (*m_at) {
    case '{': return Kind::object;
    case '[': return Kind::array;
    case '"': return Kind::text;
    case 't':
    case 'f': return Kind::truth;
    case 'n': return Kind::null;
    default: return (*m_at == '-' || (*m_at >= '0' && *m_at <= '9')) ? Kind::number : Kind::bad;
    }
}

bool JsonScan::enter(Kind container)
{
    if (peek() != container) {
        m_ok = false;
        return false;
    }
    ++m_at;
    // One flag serves all levels of nesting. Opening a container sets it; the next call clears it
    // before the element is read, and closing a container clears it again for the one around it.
    m_first = true;
    return true;
}

bool JsonScan::beginObject() { return enter(Kind::object); }

bool JsonScan::nextKey(QByteArrayView* key)
{
    if (!m_ok) return false;
    space();
    if (m_at < m_end && *m_at == '}') {
        ++m_at;
        m_first = false;  // the container this one stood in has had an element
        return false;
    }
    if (!m_first) {
        if (m_at == m_end || *m_at != ',') {
            m_ok = false;
            return false;
        }
        ++m_at;
        space();
    }
    // Past a comma a key must follow, so {"a":1,} fails in rawString, which finds a brace where it
    // needs a quote.
    m_first = false;
    if (!rawString(key)) return false;
    space();
    if (m_at == m_end || *m_at != ':') {
        m_ok = false;
        return false;
    }
    ++m_at;
    return true;
}

bool JsonScan::beginArray() { return enter(Kind::array); }

// Stops in front of the element without looking at it. For [1,] it answers true after the comma,
// and the read that follows fails at the bracket.
bool JsonScan::nextItem()
{
    if (!m_ok) return false;
    space();
    if (m_at < m_end && *m_at == ']') {
        ++m_at;
        m_first = false;
        return false;
    }
    if (!m_first) {
        if (m_at == m_end || *m_at != ',') {
            m_ok = false;
            return false;
        }
        ++m_at;
    }
    m_first = false;
    return true;
}

// The view points either into the input or into m_buffer, which the next string with escapes
// overwrites. That is why mapOf turns a key into a QString before it reads the value.
bool JsonScan::rawString(QByteArrayView* out)
{
    if (m_at == m_end || *m_at != '"') {
        m_ok = false;
        return false;
    }
    const char* start = ++m_at;
    // Most texts have no escapes: answered in place.
    while (m_at < m_end && *m_at != '"' && *m_at != '\\') {
        if (static_cast<unsigned char>(*m_at) < 0x20) {
            m_ok = false;
            return false;
        }
        ++m_at;
    }
    if (m_at < m_end && *m_at == '"') {
        *out = QByteArrayView(start, m_at - start);
        ++m_at;
        return true;
    }
    // Reached at the first backslash, or at the end of the input when the closing quote is
    // missing. What came before is copied, and the loop goes on from the backslash.
    m_buffer = QByteArray(start, m_at - start);
    while (m_at < m_end && *m_at != '"') {
        const char c = *m_at++;
        if (static_cast<unsigned char>(c) < 0x20) {
            m_ok = false;
            return false;
        }
        if (c != '\\') {
            m_buffer += c;
            continue;
        }
        // A backslash as the very last character: this leaves the loop, and the test after it
        // fails the scan for want of a closing quote.
        if (m_at == m_end) break;
        const char e = *m_at++;
        switch (e) {
        case '"': m_buffer += '"'; break;
        case '\\': m_buffer += '\\'; break;
        case '/': m_buffer += '/'; break;
        case 'b': m_buffer += '\b'; break;
        case 'f': m_buffer += '\f'; break;
        case 'n': m_buffer += '\n'; break;
        case 'r': m_buffer += '\r'; break;
        case 't': m_buffer += '\t'; break;
        case 'u': {
            auto four = [this](unsigned* v) {
                if (m_end - m_at < 4) return false;
                *v = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = hexDigit(m_at[i]);
                    if (d < 0) return false;
                    *v = *v * 16 + unsigned(d);
                }
                m_at += 4;
                return true;
            };
            unsigned cp;
            if (!four(&cp)) {
                m_ok = false;
                return false;
            }
            // A high surrogate needs a second escape for its low half: D83D followed by DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (cp >= 0xD800 && cp <= 0xDBFF && m_end - m_at >= 6 && m_at[0] == '\\' && m_at[1] == 'u') {
                m_at += 2;
                unsigned low;
                if (!four(&low)) {
                    m_ok = false;
                    return false;
                }
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else {
                    appendUtf8(m_buffer, 0xFFFD);  // a lone surrogate reads as the replacement character
                    cp = low;
                }
            }
            // A surrogate left over here found no partner. The constructor's check saw the escape
            // as plain ASCII, so without this line the buffer would hold invalid UTF-8.
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
            appendUtf8(m_buffer, cp);
            break;
        }
        default: m_ok = false; return false;
        }
    }
    if (m_at == m_end) {
        m_ok = false;
        return false;
    }
    ++m_at;
    *out = QByteArrayView(m_buffer);
    return true;
}

QString JsonScan::keyText(QByteArrayView key)
{
    return QString::fromUtf8(key);
}

std::optional<QString> JsonScan::text()
{
    if (peek() != Kind::text) {
        m_ok = false;
        return std::nullopt;
    }
    QByteArrayView raw;
    if (!rawString(&raw)) return std::nullopt;
    return QString::fromUtf8(raw);
}

// The grammar is walked by hand first, which fixes where the number ends; both converters then get
// just that stretch.
std::optional<double> JsonScan::number()
{
    if (peek() != Kind::number) {
        m_ok = false;
        return std::nullopt;
    }
    // The grammar first: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    const char* start = m_at;
    const char* p = m_at;
    auto digits = [&] {
        const char* from = p;
        while (p < m_end && *p >= '0' && *p <= '9') ++p;
        return p > from;
    };
    if (*p == '-') ++p;
    // A leading zero stands alone. For 012 the number ends after the 0, and the digits left over
    // fail the next step, which wants a comma, a closing bracket or the end.
    if (p < m_end && *p == '0') ++p;
    else if (!digits()) {
        m_ok = false;
        return std::nullopt;
    }
    if (p < m_end && *p == '.') {
        ++p;
        if (!digits()) {
            m_ok = false;
            return std::nullopt;
        }
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-')) ++p;
        if (!digits()) {
            m_ok = false;
            return std::nullopt;
        }
    }
    double value = 0;
    if (const auto quick = exactDecimal(start, p)) {
        m_at = p;
        return *quick;
    }
    const auto result = std::from_chars(start, p, value);
    m_at = p;
    // A number too large for a double, such as 1e999, fails the scan rather than becoming
    // infinity.
    if (result.ec != std::errc() || result.ptr != p || !std::isfinite(value)) {
        m_ok = false;
        return std::nullopt;
    }
    return value;
}

std::optional<qint64> JsonScan::integer()
{
    if (peek() != Kind::number) {
        m_ok = false;
        return std::nullopt;
    }
    // Plain digits are read exactly, so every 64-bit integer keeps its value.
    const char* p = m_at;
    if (*p == '-') ++p;
    while (p < m_end && *p >= '0' && *p <= '9') ++p;
    // No fraction or exponent follows, so the digits can be read without going through a double,
    // which would turn 9007199254740993 into 9007199254740992.
    if (p == m_end || (*p != '.' && *p != 'e' && *p != 'E')) {
        qint64 value = 0;
        const auto result = std::from_chars(m_at, p, value);
        // The last test turns away a leading zero, looking behind the minus sign if there is one.
        // A lone 0 passes; -0 goes on to number() and comes back as 0. Digits that overflow 64
        // bits also go on, and fail at the range check.
        if (result.ec == std::errc() && result.ptr == p && !(p - m_at > 1 && m_at[*m_at == '-'] == '0')) {
            m_at = p;
            return value;
        }
    }
    // Otherwise a whole number written with a fraction or an exponent (12.0, 1e3).
    const auto d = number();
    if (!d) return std::nullopt;
    // The bounds differ on purpose: -2^63 fits a qint64, while 2^63 is one more than the largest.
    // Testing before the cast matters, as casting a double out of range is undefined.
    if (std::floor(*d) != *d || *d < -9223372036854775808.0 || *d >= 9223372036854775808.0) {
        m_ok = false;
        return std::nullopt;
    }
    return qint64(*d);
}

// Moves the cursor only on a full match, so truth() can try one word after the other from the same
// place.
bool JsonScan::literal(const char* word)
{
    const qsizetype n = qsizetype(qstrlen(word));
    if (m_end - m_at < n || qstrncmp(m_at, word, size_t(n)) != 0) return false;
    m_at += n;
    return true;
}

std::optional<bool> JsonScan::truth()
{
    if (peek() != Kind::truth) {
        m_ok = false;
        return std::nullopt;
    }
    if (literal("true")) return true;
    if (literal("false")) return false;
    m_ok = false;
    return std::nullopt;
}

// Answers false without failing the scan when another kind of value comes. JsonRead::optional
// depends on this: it then reads the same value with the real reader.
bool JsonScan::null()
{
    if (peek() != Kind::null) return false;
    if (literal("null")) return true;
    m_ok = false;
    return false;
}

void JsonScan::skip()
{
    skipDepth(0);
}

// Dropped values are read by the same functions as wanted ones, so bad syntax inside them fails
// the scan too. A failure deep down ends the loops of all levels, since nextKey and nextItem then
// answer false.
void JsonScan::skipDepth(int depth)
{
    if (depth > kDeepest) {
        m_ok = false;
        return;
    }
    switch (peek()) {
    case Kind::object: {
        beginObject();
        QByteArrayView key;
        while (nextKey(&key)) skipDepth(depth + 1);
        break;
    }
    case Kind::array:
        beginArray();
        while (nextItem()) skipDepth(depth + 1);
        break;
    case Kind::text: {
        QByteArrayView raw;
        rawString(&raw);
        break;
    }
    case Kind::number: number(); break;
    case Kind::truth: truth(); break;
    case Kind::null: null(); break;
    case Kind::bad: m_ok = false; break;
    }
}

// Needed after the last value, as the readers stop right behind it and would not notice trailing
// text.
bool JsonScan::finished()
{
    if (!m_ok) return false;
    space();
    return m_at == m_end;
}
