// The phone's base64url: no padding, "-" and "_", and a strict reader.
#include "base/Base64Url.h"

#include <gtest/gtest.h>

TEST(Base64Url, EncodesWithoutPaddingInTheUrlAlphabet)
{
    // One byte gives two characters, two give three, three give four. The bytes fb ff fe split
    // into the six-bit values 62, 63, 63, 62, which covers both "-" and "_".
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {QByteArray("\xfb\xff\xfe", 3), "-__-"},
        {QByteArray(32, '\0'), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Url::encode(c.bytes), QString::fromLatin1(c.text)) << c.text;
        const auto back = Base64Url::decode(QString::fromLatin1(c.text));
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(*back, c.bytes) << c.text;
    }
    // 32 bytes are 256 bits, and 256 / 6 rounded up is 43 characters.
    EXPECT_EQ(Base64Url::encode(QByteArray(32, 'k')).size(), 43);
}

TEST(Base64Url, RefusesAnythingButTheUrlAlphabet)
{
    // Besides foreign characters and padding, two subtler cases fail: a single character left over
    // after groups of four ("Z", "Zm9vZ"), and unused low bits that aren't zero ("Zh", where "Zg"
    // is right).
    for (const char* text : {"Zg==", "Zm9v=", "+/+/", "Zm 9v", "Zm9v\n", "Z", "Zm9vZ", "Zh", "Zm9", "é", "Zm.v"}) {
        EXPECT_FALSE(Base64Url::decode(QString::fromUtf8(text)).has_value()) << text;
    }
    // "Zm8" is "fo"; "Zm9" would set bits no byte holds.
    EXPECT_EQ(Base64Url::decode(QStringLiteral("Zm8")).value_or("?"), QByteArray("fo"));
}
