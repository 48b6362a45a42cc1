/*
 * Checks how names become spoken and written text. Pairs of a name and its spoken form come from
 * the user's names.json, from the people in the data folder and from the caller; speech() swaps
 * them in, while screen() resolves {written|spoken} markup alone. Tests write the file first and
 * then ask Pronounce, which sees the new content on the next call.
 */
#include "voice/Pronounce.h"
#include "base/Files.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE needs a function returning void, and it leaves this helper, not the test that called
// it.
void writeNames(const QByteArray& bytes)
{
    ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), bytes));
}

// Goes through encode(), so the pairs are stored in the real format; the overload above is for
// bytes that encode() would not produce.
void writeNames(const QList<SayAs>& pairs)
{
    writeNames(Pronounce::encode(pairs));
}

}  // namespace

TEST(Pronounce, NamesLiveInTheDataFolder)
{
    EXPECT_EQ(Pronounce::url(), TestHome::dataFolder() + "/names.json");
}

TEST(Pronounce, WholeWordSwapsInAnyCase)
{
    writeNames({{"Dava", "ee-VAHN"}});
    // A letter or digit beside the name blocks the swap, é included; an apostrophe, comma or full
    // stop does not. Markup splits at its first bar, so {Dava|ee-VAHN|x} is spoken as "ee-VAHN|x".
    // A line feed inside the braces leaves them as plain text.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Dava's plan", "ee-VAHN's plan"},
        {"DAVA", "ee-VAHN"},
        {"ask dava now", "ask ee-VAHN now"},
        {"Ivanov", "Ivanov"},
        {"Dava2", "Dava2"},
        {"xDava", "xDava"},
        {"Davaé", "Davaé"},
        {"Dava, Dava.", "ee-VAHN, ee-VAHN."},
        {"Ask {Dava|ee-VAHN} now", "Ask ee-VAHN now"},
        {"{Dava|ee-VAHN|x}", "ee-VAHN|x"},
        {"{Mo|Dava} and Dava", "Dava and ee-VAHN"},  // spoken forms in markup are not swapped again
        {"{Da\nva|x}", "{Da\nva|x}"},
        {"a | b", "a | b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Pronounce::speech(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Pronounce, ScreenShowsTheWrittenFormOfMarkupOnly)
{
    // The list is filled to show that screen() ignores it: a bare "Dava" stays as written. Braces
    // with no bar, or with nothing before it, are not markup.
    writeNames({{"Dava", "ee-VAHN"}});
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Ask {Dava|ee-VAHN} now", "Ask Dava now"},
        {"{Dava|ee-VAHN|x}", "Dava"},
        {"a | b", "a | b"},
        {"{x}", "{x}"},
        {"{Da\nva|x}", "{Da\nva|x}"},
        {"Dava stays Dava", "Dava stays Dava"},
        {"{A|a} and {B|b}", "A and B"},
        {"{|x}", "{|x}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Pronounce::screen(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Pronounce, SpokenFormsAreTakenLiterally)
{
    // "$1" and "\1" would stand for captured groups in a regex replacement, and "+" is an operator
    // in a pattern; here all are plain characters.
    writeNames({{"Dava", "a$1b\\1c"}, {"C++", "see plus plus"}});
    EXPECT_EQ(Pronounce::speech("Hi Dava"), "Hi a$1b\\1c");
    EXPECT_EQ(Pronounce::speech("I like C++."), "I like see plus plus.");
    // An extra pair with an empty name changes nothing.
    EXPECT_EQ(Pronounce::speech("a b", {{"", "X"}, {"  ", "Y"}}), "a b");
}

TEST(Pronounce, LongerNamesFirstAndTheUsersListWins)
{
    DataFolder data(TestHome::dataFolder());
    data.person("agent-0001", DataFolder::personObject("agent-0001", "Dava", {{"sayAs", "DAH-vah"}}));
    data.person("agent-0002", DataFolder::personObject("agent-0002", "Mo", {{"sayAs", "   "}}));
    data.person("agent-0003", DataFolder::personObject("agent-0003", "Kit", {{"sayAs", "kitt"}}));
    data.personBytes("agent-0004", "not json");
    writeNames({{"Dava", "ee-VAHN"}, {"Dava Lee", "ee-VAHN LEE"}, {"  ", "blank"}, {"Mo", " "}});
    // "Dava Lee" is tried before "Dava", which would otherwise give "ee-VAHN Lee". The user's
    // "Dava" beats the person's DAH-vah, "Kit" comes from the person, and "Mo" stays because both
    // its spoken forms are blank.
    EXPECT_EQ(Pronounce::speech("Dava Lee and Dava met Kit and Mo"), "ee-VAHN LEE and ee-VAHN met kitt and Mo");
    // An extra pair comes after both lists of the same length.
    EXPECT_EQ(Pronounce::speech("Kit", {{"Kit", "KEET"}}), "kitt");
    EXPECT_EQ(Pronounce::speech("Zed", {{"Zed", "zedd"}}), "zedd");

    QList<SayAs> expected{{"Dava", "ee-VAHN"}, {"Dava Lee", "ee-VAHN LEE"}};
    EXPECT_EQ(Pronounce::names(), expected);
    // all() puts the people after the user's pairs and keeps the second "Dava"; vocabulary() lists
    // that name once.
    expected << SayAs{"Dava", "DAH-vah"} << SayAs{"Kit", "kitt"};
    EXPECT_EQ(Pronounce::all(), expected);
    QStringList words = Pronounce::vocabulary();
    words.sort();
    EXPECT_EQ(words, (QStringList{"Dava", "Dava Lee", "Kit"}));
}

TEST(Pronounce, AMissingOrMalformedFileIsAnEmptyList)
{
    // One bad entry discards the whole list: a good "Dava" followed by a "Mo" without "say" still
    // gives no names.
    for (const QByteArray& bytes : {QByteArray("[]"), QByteArray("{}"), QByteArray("garbage"), QByteArray(""),
                                    QByteArray(R"([{"name": "Dava", "say": "x"}, {"name": "Mo"}])"),
                                    QByteArray(R"([{"name": "Dava", "say": 3}])"), QByteArray(R"(["Dava"])")}) {
        writeNames(bytes);
        EXPECT_TRUE(Pronounce::names().isEmpty()) << bytes.toStdString();
        EXPECT_EQ(Pronounce::speech("Dava"), "Dava");
        EXPECT_TRUE(Pronounce::vocabulary().isEmpty());
    }
    ASSERT_TRUE(QFile::remove(Pronounce::url()));
    EXPECT_TRUE(Pronounce::all().isEmpty());
    // No value means the bytes are not a list of pairs; an empty list is a valid result.
    EXPECT_FALSE(Pronounce::decode("{}"));
    EXPECT_EQ(Pronounce::decode("[]"), QList<SayAs>());
}

TEST(Pronounce, EncodesThePairsAsTheFileHoldsThem)
{
    // The blank pair survives the round trip; it is names() that leaves such pairs out.
    const QList<SayAs> pairs{{"Dava", "ee-VAHN"}, {"", ""}};
    const QByteArray bytes = Pronounce::encode(pairs);
    EXPECT_EQ(bytes, "[\n    {\n        \"name\": \"Dava\",\n        \"say\": \"ee-VAHN\"\n    },\n"
                     "    {\n        \"name\": \"\",\n        \"say\": \"\"\n    }\n]\n");
    EXPECT_EQ(Pronounce::decode(bytes), pairs);
}
