/*
 * Checks a JSON reader that is asked for one value at a time, by kind. A value that is malformed
 * or of another kind fails the scan, and the failure lasts: ok() and finished() stay false, and
 * later reads give nothing. Numbers and texts are also checked for their exact values.
 */
#include "usage/JsonScan.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

// Whether the bytes are one well-formed JSON value and nothing else.
bool wellFormed(const QByteArray& bytes)
{
    JsonScan scan(bytes);
    // A failure in skip() shows in finished(), which also refuses anything but white space after
    // the value, as in `{} {}`.
    scan.skip();
    return scan.finished();
}

}  // namespace

TEST(JsonScan, TakesOnlyWellFormedDocuments)
{
    struct Case {
        QByteArray bytes;
        bool ok;
    };
    // `1e400` fits the grammar but is beyond the range of a double, and is refused even when only
    // skipped. The bracket cases lie on either side of the nesting limit: 100 levels pass, 600 do
    // not.
    const std::vector<Case> cases{
        {R"({"a": {}, "b": [], "c": [{}, [], 1], "d": {"e": []}})", true},
        {" \t\r\n[1, -0, 0.5, 1e3, 1E-2, 2.5e+10, true, false, null, \"x\"] \n", true},
        {R"({"a": 1,})", false},
        {R"([1, 2,])", false},
        {R"({"a" 1})", false},
        {R"({"a": 1 "b": 2})", false},
        {R"({a: 1})", false},
        {R"(['a'])", false},
        {"012", false},
        {"1.", false},
        {".5", false},
        {"+1", false},
        {"--1", false},
        {"1e", false},
        {"tru", false},
        {"nul", false},
        {"NaN", false},
        {"1e400", false},
        {"\"tab\tinside\"", false},
        {"\"bad \\x escape\"", false},
        {"\"short \\u12\"", false},
        {"\"open", false},
        {"{} {}", false},
        {"{}x", false},
        {"", false},
        {"\"\xC3\"", false},              // cut UTF-8
        {"\"\xC0\xAF\"", false},          // overlong
        {"\"\xED\xA0\x80\"", false},      // a surrogate
        {"\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", true},
        {QByteArray(600, '[') + QByteArray(600, ']'), false},  // too deep: refused, not followed
        {QByteArray(100, '[') + QByteArray(100, ']'), true},
    };
    // Cut to 60 bytes to keep the 1200 brackets of the deep case out of a failure message.
    for (const Case& c : cases) EXPECT_EQ(wellFormed(c.bytes), c.ok) << c.bytes.left(60).toStdString();
}

TEST(JsonScan, ReadsTextsWithTheirEscapes)
{
    // In a raw string the escapes reach the scanner undecoded. The pair d83d de00 joins into the
    // single character U+1F600, while d800 has no partner and becomes U+FFFD without failing the
    // scan.
    JsonScan scan(R"("a\"b\\c\/d\b\f\n\r\t \u00e9 \ud83d\ude00 \ud800x")");
    EXPECT_EQ(scan.text(), QString("a\"b\\c/d\b\f\n\r\t \u00e9 \U0001F600 \uFFFDx"));
    EXPECT_TRUE(scan.finished());
}

TEST(JsonScan, ReadsWholeNumbersExactly)
{
    struct Case {
        QByteArray bytes;
        std::optional<qint64> value;
    };
    // The value decides, not the spelling: 12.0 and 1e3 are whole, 12.5 and 1e-1 are not.
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, and
    // 9223372036854775808 is one past the qint64 maximum.
    const std::vector<Case> cases{
        {"0", 0},
        {"-0", 0},
        {"42", 42},
        {"-17", -17},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9007199254740993", 9007199254740993LL},  // not exact as a double
        {"9223372036854775808", std::nullopt},
        {"12.0", 12},
        {"1e3", 1000},
        {"12.5", std::nullopt},
        {"1e-1", std::nullopt},
        {"\"7\"", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
    };
    for (const Case& c : cases) {
        JsonScan scan(c.bytes);
        EXPECT_EQ(scan.integer(), c.value) << c.bytes.toStdString();
        EXPECT_EQ(scan.ok(), c.value.has_value()) << c.bytes.toStdString();
    }
}

TEST(JsonScan, ReadsNumbersAsTheFullReaderDoes)
{
    // Compared for equality with strtod, so a result one rounding step off fails. 1e22 is the
    // largest power of ten a double holds exactly; 1e23 already needs correct rounding, as do the
    // texts with more digits than a double keeps.
    for (const char* text : {"0.1", "1765540800.25", "-3.14159", "123456789012345.6", "1234567890123456789.5",
                             "0.000000000000000000000001", "2.5e-8", "1e22", "1e23", "179769313486231570000000000"}) {
        JsonScan scan(text);
        EXPECT_EQ(scan.number(), std::strtod(text, nullptr)) << text;
    }
}

TEST(JsonScan, AValueOfAnotherKindFailsTheScan)
{
    JsonScan scan(R"({"a": "x"})");
    ASSERT_TRUE(scan.beginObject());
    QByteArrayView key;
    ASSERT_TRUE(scan.nextKey(&key));
    EXPECT_EQ(key, "a");
    EXPECT_FALSE(scan.null());  // not null: nothing read, nothing failed
    EXPECT_TRUE(scan.ok());
    EXPECT_FALSE(scan.number());
    EXPECT_FALSE(scan.ok());
    EXPECT_FALSE(scan.nextKey(&key));
    EXPECT_FALSE(scan.finished());
}
