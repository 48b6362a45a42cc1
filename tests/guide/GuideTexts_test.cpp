// The request texts and the context text sent with each question.
#include "guide/GuideTexts.h"

#include <gtest/gtest.h>

TEST(GuideTexts, RequestTable)
{
    struct Case {
        bool first;
        std::optional<QString> note;
        bool changed;
        const char* want;
    };
    const Case cases[] = {
        {true, QString("use the dark one"), false, "Goal: save a copy. More from me: use the dark one"},
        {true, QString("x"), true, "Goal: save a copy. More from me: x"},
        {true, std::nullopt, true, "Goal: save a copy"},
        {true, std::nullopt, false, "Goal: save a copy"},
        {false, QString("the other menu"), true, "Not quite. the other menu. Goal: save a copy. What are the steps on the screen now?"},
        {false, std::nullopt, true, "The screen changed. Goal: save a copy. What are the steps on the screen now?"},
        {false, std::nullopt, false, "I did those steps. Goal: save a copy. What are the steps on the screen now?"},
    };
    // The wanted text doubles as the failure message, so a failing row names itself.
    for (const Case& c : cases) EXPECT_EQ(GuideTexts::request(c.first, c.note, c.changed, "save a copy"), QString(c.want)) << c.want;
}

TEST(GuideTexts, DescribeCutsTowardZeroAndLeavesQuotes)
{
    // The fractions are picked to tell cutting from flooring and rounding: x -0.5 must print as 0,
    // where a floor gives -1, and width 40.9 as 40, where rounding gives 41. The label with quotes
    // must come out unescaped.
    const GuideControls controls{
        {1, "menubaritem", "File", QRectF(-0.5, 0, 40.9, 22.2), std::nullopt},
        {2, "button", "Say \"hi\"", QRectF(12.9, 100.5, 80, 30), std::nullopt},
        {3, "dockitem", "Files", QRectF(0, 1040, 48, 40), std::nullopt},
    };
    const QString text = GuideTexts::describe(QRectF(10.7, 30.2, 800.9, 600), QRectF(0, 0, 1920, 1080), controls, "Editor");
    EXPECT_EQ(text.toStdString(),
              "The picture is the whole screen, at 0,0 size 1920x1080.\n"
              "App in front: Editor. Its window at 10,30 size 800x600.\n"
              "Controls (number, role, label, position in points from the top-left of the main screen): the app's window "
              "and menu bar, then the Dock's icons (dockitem) and the menu bar's icons (menuextra, with the app they belong to):\n"
              "1. menubaritem \"File\" at 0,0 size 40x22\n"
              "2. button \"Say \"hi\"\" at 12,100 size 80x30\n"
              "3. dockitem \"Files\" at 0,1040 size 48x40");
    EXPECT_EQ(GuideTexts::points(-0.5), 0);
    // Cutting drops the fraction toward zero, so -1.7 gives -1, while a floor or a rounding would
    // both give -2.
    EXPECT_EQ(GuideTexts::points(-1.7), -1);
    EXPECT_EQ(GuideTexts::points(12.9), 12);
}

TEST(GuideTexts, FailureLinesNameTheProgramAndTheApp)
{
    // The program's name goes first and the guided app's second; both are plain strings, so
    // swapping them would still compile.
    EXPECT_EQ(GuideTexts::noWindow("Vesk", "Editor"), "Vesk can't see a window in Editor.");
    EXPECT_EQ(GuideTexts::notStarted("Vesk"), "Vesk couldn't start the guide.");
}
