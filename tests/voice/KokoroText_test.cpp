#include "voice/Kokoro.h"

#include "base/Files.h"
#include "base/Text.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "voice/KokoroText.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QString repeat(const QString& sentence, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i) all << sentence;
    return all.join(QLatin1Char(' '));
}

void installFiles(const QStringList& names)
{
    for (const QString& name : names)
        ASSERT_TRUE(Files::writeAtomic(Kokoro::home() + QStringLiteral("/voices/") + name, "voice"));
}

}  // namespace

TEST(KokoroText, LabelsOfTheKnownVoicesAndOtherNames)
{
    const QList<std::pair<QString, QString>> expected = {
        {"af_heart", "Heart, American female"},     {"af_aoede", "Aoede, American female"},
        {"af_bella", "Bella, American female"},     {"am_michael", "Michael, American male"},
        {"am_fenrir", "Fenrir, American male"},     {"am_puck", "Puck, American male"},
        {"bf_emma", "Emma, British female"},        {"bf_isabella", "Isabella, British female"},
        {"bm_lewis", "Lewis, British male"},        {"bm_fable", "Fable, British male"}};
    EXPECT_EQ(Kokoro::keep(), expected);
    for (const auto& [name, label] : expected) EXPECT_EQ(Kokoro::label(name), label) << name.toStdString();

    const QList<std::pair<QString, QString>> others = {
        {"heart", "heart"},                // no "_"
        {"abc_heart", "abc_heart"},        // three characters before it
        {"a_heart", "a_heart"},            // one
        {"_heart", "_heart"},              // none
        {"zm_nova", "Nova, American male"},
        {"bx_NOVA", "Nova, British female"},
        {"bm_two_parts", "Two_parts, British male"},  // cut once, at the first "_"
    };
    for (const auto& [name, label] : others) EXPECT_EQ(Kokoro::label(name), label) << name.toStdString();
}

TEST(KokoroText, SplitKeepsTheFirstPieceShortAndLaterOnesLong)
{
    const QString ten = QStringLiteral("Ten words in this sentence make it long enough here.");  // 52 characters
    struct Case {
        QString text;
        QStringList pieces;
    };
    const QList<Case> cases = {
        {"", {}},
        {"   \n  ", {}},
        {"Hello there.", {"Hello there."}},
        {"  One.   Two.\n\nThree.  ", {"One. Two. Three."}},
        // 52 + 1 + 52 = 105 ≥ 81 closes the first piece after two sentences.
        {repeat(ten, 3), {repeat(ten, 2), ten}},
        // After the first piece, pieces close at 401: 8 sentences make 423.
        {repeat(ten, 12), {repeat(ten, 2), repeat(ten, 8), repeat(ten, 2)}},
    };
    for (const Case& c : cases) EXPECT_EQ(KokoroText::split(c.text), c.pieces) << c.text.toStdString();
    EXPECT_EQ(Text::graphemeCount(ten), 52);
}

TEST(KokoroText, SplitCountsCharactersAsSeen)
{
    // "👍🏽." is two characters of many bytes: 27 of them make 27 × 2 + 26 spaces
    // = 80 characters, one short of closing the first piece; the 28th closes it.
    const QString thumbs = QStringLiteral("👍🏽.");
    EXPECT_EQ(KokoroText::split(repeat(thumbs, 27)), QStringList{repeat(thumbs, 27)});
    EXPECT_EQ(KokoroText::split(repeat(thumbs, 29)), (QStringList{repeat(thumbs, 28), thumbs}));
}

TEST(KokoroText, ClausesCutAtPunctuationAfterThreeWordsAndTwentyFourCharacters)
{
    struct Case {
        QString text;
        QStringList clauses;
    };
    const QList<Case> cases = {
        // No stop mark: the whole text.
        {"a plain sentence without any stops at all", {"a plain sentence without any stops at all"}},
        // Too short before the comma (fewer than 24 characters), then long enough.
        {"First, of all, when the morning comes, we leave the house together",
         {"First, of all, when the morning comes,", "we leave the house together"}},
        // Two words after the last stop join the clause before.
        {"When the morning comes around, we leave; after breakfast in the garden, at last",
         {"When the morning comes around,", "we leave; after breakfast in the garden, at last"}},
        // Three words after it make their own clause.
        {"When the morning comes around slowly, we leave now",
         {"When the morning comes around slowly,", "we leave now"}},
        // Semicolons and colons count; runs of spaces survive inside a clause.
        {"Three  things matter to us here: bread;  water and  some air",
         {"Three  things matter to us here:", "bread;  water and  some air"}},
        // Only two real words before the comma, although long: no cut.
        {"Extraordinarily wonderful, yes", {"Extraordinarily wonderful, yes"}},
    };
    for (const Case& c : cases) EXPECT_EQ(KokoroText::clauses(c.text), c.clauses) << c.text.toStdString();
}

TEST(KokoroText, VoicesListsKnownBinFilesInTableOrder)
{
    EXPECT_EQ(Kokoro::voices(), QStringList());  // no folder yet
    installFiles({"bm_lewis.bin", "af_heart.bin", "zz_other.bin", "af_bella.txt", "am_puck.bin.part"});
    EXPECT_EQ(Kokoro::voices(), (QStringList{"af_heart", "bm_lewis"}));
    EXPECT_EQ(Kokoro::home(), TestHome::dataFolder() + QStringLiteral("/voices/kokoro"));
}

TEST(KokoroText, AMissingChosenVoiceFallsBackToTheFirstInstalledThenTheSystemVoice)
{
    EXPECT_EQ(Kokoro::voiceFor("bm_lewis"), std::nullopt);
    EXPECT_TRUE(TestHome::readLog().contains("kokoro: voice bm_lewis is not installed, speaking with the system voice"));

    installFiles({"bf_emma.bin", "am_puck.bin"});
    EXPECT_EQ(Kokoro::voiceFor("am_puck"), QStringLiteral("am_puck"));
    EXPECT_FALSE(TestHome::readLog().contains("voice am_puck is not installed"));
    EXPECT_EQ(Kokoro::voiceFor("bm_lewis"), QStringLiteral("am_puck"));
    EXPECT_TRUE(TestHome::readLog().contains("kokoro: voice bm_lewis is not installed, speaking with am_puck"));
}
