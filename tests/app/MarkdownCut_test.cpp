#include "app/MarkdownCut.h"

#include "support/TestHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Markdown::kShownLimit;

// `piece` repeated until the text is at least `bytes` long in UTF-8.
QString repeated(const QString& piece, qsizetype bytes)
{
    const qsizetype size = piece.toUtf8().size();
    return piece.repeated((bytes + size - 1) / size);
}

struct CutCase {
    const char* name;
    QString text;
    qsizetype limit;
    bool cut;
    bool endsAtLine;  // the head ends right after a line break
};

class HeadCut : public testing::TestWithParam<CutCase> {};

TEST_P(HeadCut, EndsAtABoundaryWithinTheLimit)
{
    const CutCase& c = GetParam();
    const Markdown::Head head = Markdown::head(c.text, c.limit);
    EXPECT_EQ(head.cut, c.cut);
    EXPECT_TRUE(c.text.startsWith(head.text));
    EXPECT_LE(head.text.toUtf8().size(), c.limit);
    if (!c.cut) {
        EXPECT_EQ(head.text, c.text);
        return;
    }
    EXPECT_GT(head.text.toUtf8().size(), c.limit - 64) << "cut far before the limit";
    EXPECT_EQ(head.text.endsWith(QLatin1Char('\n')), c.endsAtLine);
    // What follows the head starts a new character: the whole text's graphemes
    // are the head's followed by the rest's.
    const QString rest = c.text.mid(head.text.size());
    EXPECT_FALSE(rest.at(0).isLowSurrogate());
    EXPECT_NE(rest.at(0), QChar(0x0301)) << "a combining accent was parted from its letter";
}

// 'é' is two bytes, '€' three, '👍' four (a surrogate pair), "e\u0301" one character of two code points.
INSTANTIATE_TEST_SUITE_P(
    Markdown, HeadCut,
    testing::Values(CutCase{"short", QStringLiteral("# Title\n\nA short reply.\n"), 1024, false, false},
                    CutCase{"exactlyAtTheLimit", QString(1024, QLatin1Char('a')), 1024, false, false},
                    CutCase{"atTheLastLineBreak", repeated(QStringLiteral("A line of a long report.\n"), 4000), 1000, true, true},
                    CutCase{"twoByteCharacters", repeated(QStringLiteral("é"), 4000), 1001, true, false},
                    CutCase{"threeByteCharacters", repeated(QStringLiteral("€"), 4000), 1001, true, false},
                    CutCase{"surrogatePairs", repeated(QStringLiteral("👍"), 4000), 1002, true, false},
                    CutCase{"combiningAccents", repeated(QStringLiteral("e\u0301"), 4000), 1003, true, false}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

QString writeFile(const QString& name, const QByteArray& bytes, qint64 size = -1)
{
    const QString path = TestHome::path() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    if (size >= 0) {
        EXPECT_TRUE(f.resize(size));
    }
    return path;
}

TEST(MarkdownHead, ReadsOnlyTheHeadOfAHugeFile)
{
    // A gigabyte, almost all of it a hole: reading it whole would show.
    const QByteArray start = repeated(QStringLiteral("Line of the report, with “quotes”.\n"), 2 * kShownLimit).toUtf8();
    const QString path = writeFile(QStringLiteral("result.md"), start, qint64(1) << 30);
    const auto head = Markdown::headOfFile(path);
    ASSERT_TRUE(head.hasValue()) << head.reason().toStdString();
    EXPECT_TRUE(head->cut);
    EXPECT_LE(head->text.toUtf8().size(), kShownLimit);
    EXPECT_GT(head->text.toUtf8().size(), kShownLimit - 64);
    EXPECT_TRUE(head->text.endsWith(QStringLiteral("“quotes”.\n")));
    EXPECT_TRUE(start.startsWith(head->text.toUtf8()));
}

TEST(MarkdownHead, NeverEndsInsideAUtf8Sequence)
{
    // No line break, and the limit falls in the middle of a four-byte sequence.
    const QByteArray bytes = repeated(QStringLiteral("👍"), 4 * 1024).toUtf8();
    const QString path = writeFile(QStringLiteral("emoji.md"), bytes);
    const auto head = Markdown::headOfFile(path, 1002);
    ASSERT_TRUE(head.hasValue());
    EXPECT_TRUE(head->cut);
    EXPECT_EQ(head->text, QStringLiteral("👍").repeated(250)) << "no replacement character, no half a pair";
}

TEST(MarkdownHead, ASmallFileIsWholeAndAMissingOneMissing)
{
    const QString path = writeFile(QStringLiteral("small.md"), "# Done\n\nAll well.\n");
    const auto head = Markdown::headOfFile(path);
    ASSERT_TRUE(head.hasValue());
    EXPECT_EQ(*head, (Markdown::Head{QStringLiteral("# Done\n\nAll well.\n"), false}));
    EXPECT_TRUE(Markdown::headOfFile(TestHome::path() + QStringLiteral("/none.md")).isMissing());
}

}  // namespace
