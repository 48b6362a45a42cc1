/*
 * Checks how colours are picked from a mission's kind, a member's place in a team, an author's
 * label and the light or dark tone. Expected values are mostly other Palette calls, so the tests
 * pin which colour is chosen and leave its shade free; only the greys are fixed as numbers.
 * Lookups fall back instead of failing: an unknown kind gives orbit, an unlisted name or label
 * gives member.
 */
#include "app/Palette.h"

#include <QWidget>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(Palette, MissionsByKind)
{
    using Palette::Tone;
    // Kinds match exactly and case counts: "watch" has its own colour, while "Watch" falls back to
    // orbit, as do a missing, an empty and an unknown kind.
    const struct { std::optional<QString> kind; QColor expected; } cases[] = {
        {std::nullopt, Palette::orbit(Tone::light)},
        {QString("orbit"), Palette::orbit(Tone::light)},
        {QString("watch"), Palette::watch(Tone::light)},
        {QString("Watch"), Palette::orbit(Tone::light)},
        {QString("heartbeat"), Palette::system(Palette::System::red, Tone::light)},
        {QString("task"), Palette::task(Tone::light)},
        {QString(""), Palette::orbit(Tone::light)},
        {QString("anything"), Palette::orbit(Tone::light)},
    };
    for (const auto& c : cases) EXPECT_EQ(Palette::colorOfKind(c.kind, Tone::light), c.expected) << c.kind.value_or("nil").toStdString();
    // The table compares one Palette call with another and would still pass if both gave the same
    // colour; these two lines rule that out.
    EXPECT_NE(Palette::watch(Tone::light), Palette::orbit(Tone::light));
    EXPECT_NE(Palette::task(Tone::light), Palette::orbit(Tone::light));
}

TEST(Palette, MembersCycleByPosition)
{
    using Palette::Tone;
    const QStringList team{"ana", "bo", "cy", "di", "ed", "fay", "gus", "bo"};
    const QList<QColor> cycle = Palette::agentColors(Tone::light);
    // Stops the test here, since the indexes up to 5 below would run past a shorter list.
    ASSERT_EQ(cycle.size(), 6);
    EXPECT_EQ(cycle[0], Palette::system(Palette::System::cyan, Tone::light));
    EXPECT_EQ(cycle[1], Palette::system(Palette::System::mint, Tone::light));
    EXPECT_EQ(cycle[5], Palette::system(Palette::System::purple, Tone::light));
    EXPECT_EQ(Palette::colorOfAgent("ana", team, Tone::light), cycle[0]);
    EXPECT_EQ(Palette::colorOfAgent("bo", team, Tone::light), cycle[1]);  // the first match counts
    EXPECT_EQ(Palette::colorOfAgent("fay", team, Tone::light), cycle[5]);
    EXPECT_EQ(Palette::colorOfAgent("gus", team, Tone::light), cycle[0]);  // position 6: cyan again
    EXPECT_EQ(Palette::colorOfAgent("Ana", team, Tone::light), Palette::member(Tone::light));
    EXPECT_EQ(Palette::colorOfAgent("zed", team, Tone::light), Palette::member(Tone::light));
    EXPECT_EQ(Palette::colorOfAgent("ana", {}, Tone::light), Palette::member(Tone::light));
    // The fallback is the same cyan as cycle[0], so a name outside the team and the team's first
    // member can't be told apart by colour.
    EXPECT_EQ(Palette::member(Tone::light), Palette::system(Palette::System::cyan, Tone::light));
}

TEST(Palette, AuthorsByLabel)
{
    using Palette::Tone;
    // Short all-capital labels count as officers: three and four letters pass, the five of "CHIEF"
    // don't, and neither does the mixed case of "Cto". "ÉTÉ" shows that capitals beyond ASCII
    // count too, which is why the labels are read as UTF-8.
    const struct { const char* label; QColor expected; } cases[] = {
        {"Lead", Palette::lead(Tone::dark)},       {"Watcher", Palette::watch(Tone::dark)},
        {"Agent", Palette::orbit(Tone::dark)},     {"", Palette::secondary(Tone::dark)},
        {"CTO", Palette::officer(Tone::dark)},     {"CEO", Palette::officer(Tone::dark)},
        {"CFOS", Palette::officer(Tone::dark)},    {"CHIEF", Palette::member(Tone::dark)},
        {"lead", Palette::member(Tone::dark)},     {"Cto", Palette::member(Tone::dark)},
        {"ÉTÉ", Palette::officer(Tone::dark)},     {"Researcher", Palette::member(Tone::dark)},
    };
    for (const auto& c : cases) EXPECT_EQ(Palette::colorOfAuthor(QString::fromUtf8(c.label), Tone::dark), c.expected) << c.label;
}

TEST(Palette, GreysFollowTheAppearance)
{
    using Palette::Tone;
    EXPECT_EQ(Palette::background(Tone::light), QColor(255, 255, 255));
    EXPECT_EQ(Palette::background(Tone::dark), QColor(40, 40, 40));
    EXPECT_EQ(Palette::fill(Tone::light), QColor(237, 237, 237));
    EXPECT_EQ(Palette::fill(Tone::dark), QColor(79, 79, 79));
    EXPECT_EQ(Palette::field(Tone::light), QColor(251, 251, 251));
    EXPECT_EQ(Palette::field(Tone::dark), QColor(77, 77, 77));

    QWidget light, dark;
    QPalette p = light.palette();
    // Only the Window colour differs between the two palettes, so the tone has to come from it:
    // 245 reads as light, about 30 as dark.
    p.setColor(QPalette::Window, QColor(245, 245, 245));
    light.setPalette(p);
    p.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setPalette(p);
    EXPECT_EQ(Palette::tone(light.palette()), Tone::light);
    EXPECT_EQ(Palette::tone(dark.palette()), Tone::dark);
    EXPECT_NE(Palette::orbit(Tone::light), Palette::orbit(Tone::dark));
}
