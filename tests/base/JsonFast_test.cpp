/*
 * Checks a strict JSON reader by what it accepts, what it refuses and the exact values it returns.
 * The cases go through one of two helpers: one skips over a whole document, the other wraps a
 * single value in an object and hands it to a reader function. In both, a document counts only if
 * its root opens, its content is read to the end and finished() then finds nothing after it, since
 * a fault may show at any of these steps. A refused value comes back as an empty optional, never
 * as a default such as 0 or an empty text.
 */
#include "base/JsonFast.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <limits>

namespace {

// Whether the bytes are one well-formed JSON object or array and nothing else,
// every value read or skipped.
bool wellFormed(const QByteArray& bytes)
{
    JsonFast json(bytes);
    auto root = json.value();
    // The order matters: the root has to be consumed by skip before finished() can tell whether
    // anything follows it, as in "{} {}".
    return root && JsonFast::skip(*root) && json.finished();
}

// Reads the value of "v" in {"v": <value>} with `read`; the reader's answer and
// whether the rest of the document read on.
template <typename Read>
auto member(const QByteArray& value, Read read) -> decltype(read(std::declval<JsonFast::Value&>()))
{
    const QByteArray bytes = "{\"v\": " + value + "}";
    JsonFast json(bytes);
    auto root = json.value();
    // Takes the optional type that the reader returns and starts empty, so a document that does
    // not even open already answers as a refusal.
    decltype(read(std::declval<JsonFast::Value&>())) out;
    if (!root) return out;
    // The callback reports whether the value was read, so a refused value makes the walk over the
    // members fail as well.
    const bool whole = JsonFast::members(*root, [&](std::string_view, JsonFast::Value& v) {
        out = read(v);
        return out.has_value();
    });
    // Takes back a value that was read if the rest of the document is broken; a reader that
    // stopped after the first part of a malformed value must not count as a success.
    if (!whole || !json.finished()) out.reset();
    return out;
}

}  // namespace

// Strictness covers values nobody asks for: 1e400 is beyond the largest double and is refused even
// deep inside a skipped object. Nesting has a limit somewhere between 500 levels, which are read,
// and 1100, which are refused though the brackets match.
TEST(JsonFast, TakesOnlyWellFormedDocuments)
{
    struct Case {
        QByteArray bytes;
        bool ok;
    };
    const std::vector<Case> cases{
        {R"({"a": {}, "b": [], "c": [{}, [], 1], "d": {"e": []}})", true},
        {" \t\r\n[1, -0, 0.5, 1e3, 1E-2, 2.5e+10, true, false, null, \"x\"] \n", true},
        {R"({"a": 1,})", false},
        {R"([1, 2,])", false},
        {R"({"a" 1})", false},
        {R"({"a": 1 "b": 2})", false},
        {R"({a: 1})", false},
        {R"(['a'])", false},
        // Faults inside values that are only skipped count as much as anywhere else.
        {"[012]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[+1]", false},
        {"[--1]", false},
        {"[1e]", false},
        {"[tru]", false},
        {"[nul]", false},
        {"[NaN]", false},
        {"[1e400]", false},
        {R"({"x": {"y": [1e400]}})", false},
        {"[-1e400]", false},
        {"[\"tab\tinside\"]", false},
        {"[\"bad \\x escape\"]", false},
        {"[\"short \\u12\"]", false},
        {"{\"bad \\x key\": 1}", false},
        {"[\"open]", false},
        // Cut short.
        {R"({"a": [1, 2)", false},
        {R"({"a": {"b": 1})", false},
        {R"({"a": "text)", false},
        {"[", false},
        // What comes after the value.
        {"{} {}", false},
        {"{}x", false},
        {"{}}", false},
        {"[] ]", false},
        {"", false},
        {"  \n", false},
        {"7", false},  // a lone scalar is no record
        // UTF-8 is checked everywhere, keys and skipped values too.
        {"[\"\xC3\"]", false},             // cut
        {"[\"\xC0\xAF\"]", false},         // overlong
        {"[\"\xED\xA0\x80\"]", false},     // a surrogate
        {"{\"k\xFF\": 1}", false},
        {"[\"caf\xC3\xA9 \xF0\x9F\x98\x80\"]", true},
        {"[\"\\ud800 half a pair\"]", true},
        {QByteArray(1100, '[') + QByteArray(1100, ']'), false},  // too deep: refused, not followed
        {QByteArray(500, '[') + QByteArray(500, ']'), true},
    };
    // Only the start of the bytes is printed, since the nested cases run to 2200 brackets.
    for (const Case& c : cases) EXPECT_EQ(wellFormed(c.bytes), c.ok) << c.bytes.left(60).toStdString();
}

TEST(JsonFast, ReadsTextsWithTheirEscapes)
{
    struct Case {
        QByteArray bytes;
        std::optional<QString> text;
    };
    const std::vector<Case> cases{
        {R"("a\"b\\c\/d\b\f\n\r\t \u00e9 \ud83d\ude00")", QString("a\"b\\c/d\b\f\n\r\t \u00e9 \U0001F600")},
        {"\"caf\xC3\xA9\"", QString("caf\u00e9")},
        {R"("")", QString()},
        {R"("nul \u0000 inside")", QString("nul ") + QChar(0) + QString(" inside")},
        // Half a pair stands as U+FFFD; the rest of the text reads as usual.
        {R"("\ud800x")", QString("\uFFFDx")},
        {R"("\udc00")", QString("\uFFFD")},
        {R"("\ud83d")", QString("\uFFFD")},
        {R"("\ud800\ud83d\ude00 \n")", QString("\uFFFD\U0001F600 \n")},
        {R"("\ud800\u0041")", QString("\uFFFDA")},
        {R"("\ud800 \x")", std::nullopt},
        {R"("\ud800\u12")", std::nullopt},
        {"12", std::nullopt},
        {"null", std::nullopt},
        {"[\"x\"]", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(member(c.bytes, JsonFast::text), c.text) << c.bytes.toStdString();

    // Keys read the same way.
    JsonFast json(R"({"\u00e9\ud800": 1})");
    auto object = json.value();
    ASSERT_TRUE(object);
    const auto map = JsonFast::mapOf<qint64>(*object, JsonFast::integer);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->keys(), QStringList{QString("\u00e9\uFFFD")});
}

// integer takes the full signed 64-bit range, while wholeNumber stops at 9000000000000000 either
// way, a round bound below 2^53, up to which a double holds each whole number. What counts is the
// value and not the spelling: 12.0 and 1e3 are whole, 12.5 and 1e-1 are not, and 1e30 is whole but
// does not fit.
TEST(JsonFast, ReadsWholeNumbersExactly)
{
    struct Case {
        QByteArray bytes;
        std::optional<qint64> integer;
        std::optional<qint64> whole;  // exact in a double too
    };
    const std::vector<Case> cases{
        {"0", 0, 0},
        {"-0", 0, 0},
        {"42", 42, 42},
        {"-17", -17, -17},
        {"9000000000000000", 9000000000000000LL, 9000000000000000LL},
        {"-9000000000000000", -9000000000000000LL, -9000000000000000LL},
        {"9000000000000001", 9000000000000001LL, std::nullopt},
        {"9007199254740993", 9007199254740993LL, std::nullopt},  // not exact as a double
        {"9223372036854775807", std::numeric_limits<qint64>::max(), std::nullopt},
        {"-9223372036854775808", std::numeric_limits<qint64>::min(), std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"12.0", 12, 12},
        {"1e3", 1000, 1000},
        {"-0.0", 0, 0},
        {"1e30", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
        {"12.5", std::nullopt, std::nullopt},
        {"1e-1", std::nullopt, std::nullopt},
        {"012", std::nullopt, std::nullopt},
        {"\"7\"", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(member(c.bytes, JsonFast::integer), c.integer) << c.bytes.toStdString();
        EXPECT_EQ(member(c.bytes, JsonFast::wholeNumber), c.whole) << c.bytes.toStdString();
    }
}

// The result has to equal strtod to the last bit, so no tolerance is used. The texts include ones
// with more digits than a double can hold, such as 9007199254740993, which is 2^53 + 1 and has to
// be rounded, and values at both ends of the range of doubles.
TEST(JsonFast, ReadsNumbersAsTheFullReaderDoes)
{
    for (const char* text : {"0.1", "1765540800.25", "-3.14159", "123456789012345.6", "1234567890123456789.5",
                             "0.000000000000000000000001", "2.5e-8", "1e22", "1e23", "179769313486231570000000000",
                             "9007199254740993", "18446744073709551616", "4.9e-324", "1.7976931348623157e308"}) {
        EXPECT_EQ(member(text, JsonFast::number), std::strtod(text, nullptr)) << text;
    }
    // -0 compares equal to 0, so the sign needs a check of its own.
    const auto negativeZero = member("-0", JsonFast::number);
    ASSERT_TRUE(negativeZero);
    EXPECT_TRUE(*negativeZero == 0 && std::signbit(*negativeZero));
    for (const char* text : {"1e400", "-1e400", "\"1\"", "true", "null", "{}"})
        EXPECT_EQ(member(text, JsonFast::number), std::nullopt) << text;
}

TEST(JsonFast, NullAndTruthAreStrict)
{
    EXPECT_EQ(member("true", JsonFast::truth), true);
    EXPECT_EQ(member("false", JsonFast::truth), false);
    // Neither 1 nor the text "true" is taken for a truth value, and "truex" shows that a right
    // beginning is not enough.
    for (const char* text : {"1", "\"true\"", "null", "tru", "truex"}) EXPECT_EQ(member(text, JsonFast::truth), std::nullopt) << text;

    // An optional member: null clears it, a value of its kind sets it, anything else fails.
    std::optional<QString> slot = QString("before");
    // JsonFast::optional answers with a bool and puts the value into slot, while member expects an
    // optional, so success is turned into a filled one. The slot is shared by the calls below: it
    // starts filled so that the null has something to clear.
    const auto optional = [&slot](const QByteArray& value) {
        return member(value, [&slot](JsonFast::Value& v) {
            return JsonFast::optional(v, slot, JsonFast::text) ? std::optional<bool>(true) : std::nullopt;
        });
    };
    EXPECT_TRUE(optional("null"));
    EXPECT_EQ(slot, std::nullopt);
    EXPECT_TRUE(optional("\"x\""));
    EXPECT_EQ(slot, QString("x"));
    EXPECT_FALSE(optional("nul"));
    EXPECT_FALSE(optional("3"));

    EXPECT_EQ(member(R"(["a", "b"])", JsonFast::textList), (QStringList{"a", "b"}));
    EXPECT_EQ(member("[]", JsonFast::textList), QStringList());
    // One element of the wrong kind refuses the whole list; it is neither left out nor read as an
    // empty text. An empty list, in contrast, is a proper answer.
    EXPECT_EQ(member(R"(["a", null])", JsonFast::textList), std::nullopt);
    EXPECT_EQ(member(R"("a")", JsonFast::textList), std::nullopt);
}
