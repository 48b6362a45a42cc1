// Random hex, constant-time equality and SHA-256 digests.
#include "base/Hex.h"
#include "base/Secure.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

TEST(Secure, RandomHexHasTwoLowerCaseDigitsPerByteAndDiffers)
{
    // The star also matches an empty text, so this pattern only rules out capitals and other
    // characters; the size check proves the 32 digits.
    const QRegularExpression lowerHex(QStringLiteral("^[0-9a-f]*$"));
    EXPECT_EQ(Secure::randomHex(0), QString());
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString text = Secure::randomHex(16);
        EXPECT_EQ(text.size(), 32);
        EXPECT_TRUE(lowerHex.match(text).hasMatch()) << text.toStdString();
        seen.insert(text);
    }
    // A set drops duplicates, so 50 entries mean that no two draws were the same. With 16 random
    // bytes each, a chance repeat is too unlikely to matter.
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(Secure::randomBytes(32).size(), 32);
}

TEST(Secure, EqualNeedsTheSameLengthAndBytes)
{
    // The last row gives its length, 3, because the arrays hold a zero byte. The difference lies
    // after it, so a comparison that stopped there would wrongly find them equal.
    const struct {
        QByteArray a, b;
        bool equal;
    } cases[] = {
        {"", "", true}, {"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false}, {"", "a", false},
        {QByteArray("a\0b", 3), QByteArray("a\0c", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Secure::equal(QByteArrayView(c.a), QByteArrayView(c.b)), c.equal) << c.a.constData();
    EXPECT_TRUE(Secure::equal(QStringLiteral("é"), QStringLiteral("é")));
    EXPECT_FALSE(Secure::equal(QStringLiteral("é"), QStringLiteral("e")));
}

TEST(Secure, Sha256OfKnownTexts)
{
    EXPECT_EQ(Secure::sha256Hex(QString()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Secure::sha256Hex(QStringLiteral("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The UTF-8 bytes of the text.
    EXPECT_EQ(Secure::sha256Hex(QStringLiteral("é")), Secure::sha256Hex(QByteArrayView("\xc3\xa9")));
}

TEST(Hex, WritesLowerCaseAndTellsHexText)
{
    // Without the length, the array would end at the leading zero byte and be empty.
    EXPECT_EQ(Hex::encode(QByteArray("\x00\xab\xff", 3)), "00abff");
    EXPECT_TRUE(Hex::isHex(QStringLiteral("09afAF")));
    EXPECT_TRUE(Hex::isHex(QString()));
    EXPECT_FALSE(Hex::isHex(QStringLiteral("0g")));
}
