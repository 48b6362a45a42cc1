/*
 * Checks how a stored or chosen light, dark or system mode reaches the application palette, with a
 * fake in place of the desktop's colour-scheme service. A case resets the process state, makes the
 * fake before the Appearance, then drives the object through apply() and setMode() and the fake
 * through answer() and switchTo(). Results are read both from isDark() and from the Qt palette, so
 * a mode that is recorded but not painted still fails.
 */
#include "app/Appearance.h"
#include "platform/Defaults.h"
#include "support/FakeColorScheme.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
using Preference = ColorScheme::Preference;

void startFresh()
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tromble");
}

// Lightness runs from 0 to 255, so a window colour of 99 counts as dark and one of 100 does not.
bool paletteIsDark()
{
    return QApplication::palette().color(QPalette::Window).lightness() < 100;
}
}  // namespace

TEST(Appearance, StoredModesAndApply)
{
    startFresh();
    FakeColorScheme desktop;
    // Stored text is matched with its case: "Dark" is no known mode and falls back to system,
    // while "dark" is accepted below.
    Defaults::shared().setText("appearance", "Dark");
    EXPECT_EQ(Appearance().mode(), Appearance::Mode::system);
    Defaults::shared().setText("appearance", "dark");
    Appearance a;
    EXPECT_EQ(a.mode(), Appearance::Mode::dark);
    a.apply();
    EXPECT_TRUE(a.isDark());
    EXPECT_TRUE(paletteIsDark());
    a.setMode(Appearance::Mode::light);
    EXPECT_FALSE(a.isDark());
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 150);
    EXPECT_EQ(Defaults::shared().text("appearance"), QString("light"));
    EXPECT_EQ(Appearance::label(Appearance::Mode::system), "Match the system");
    EXPECT_EQ(desktop.asked(), 0);  // a chosen mode never asks the desktop
}

TEST(Appearance, SystemModeFollowsTheDesktopsAnswer)
{
    struct Case { Preference answer; bool dark; } cases[] = {
        {Preference::dark, true}, {Preference::light, false}, {Preference::none, false}};
    for (const auto& c : cases) {
        startFresh();
        FakeColorScheme desktop;
        Appearance a;
        a.apply();
        EXPECT_EQ(desktop.asked(), 1);
        EXPECT_FALSE(a.isDark());  // light until the desktop answers
        desktop.answer(c.answer);
        EXPECT_EQ(a.isDark(), c.dark);
        EXPECT_EQ(paletteIsDark(), c.dark);
    }
}

// "Match the system" follows the user switching the desktop's scheme while the
// program runs; a chosen mode stays as chosen.
TEST(Appearance, MatchTheSystemFollowsALiveSwitchOfTheDesktop)
{
    startFresh();
    FakeColorScheme desktop;
    Appearance a;
    a.apply();
    desktop.answer(Preference::light);
    EXPECT_FALSE(paletteIsDark());
    desktop.switchTo(Preference::dark);
    EXPECT_TRUE(a.isDark());
    EXPECT_TRUE(paletteIsDark());
    desktop.switchTo(Preference::light);
    EXPECT_FALSE(paletteIsDark());

    a.setMode(Appearance::Mode::light);
    desktop.switchTo(Preference::dark);
    EXPECT_FALSE(paletteIsDark()) << "a chosen mode does not follow the desktop";
    a.setMode(Appearance::Mode::system);
    // Going back to system puts a new question to the desktop, so the fake has to answer before
    // the palette can turn dark.
    desktop.answer(Preference::dark);
    EXPECT_TRUE(paletteIsDark());
    desktop.switchTo(Preference::light);
    EXPECT_FALSE(paletteIsDark());
}

TEST(Appearance, AChoiceMadeWhileTheDesktopAnswersWins)
{
    startFresh();
    FakeColorScheme desktop;
    Appearance a;
    a.apply();
    a.setMode(Appearance::Mode::light);
    // The question asked by apply() is still open when light is chosen; its late answer must not
    // overwrite the choice.
    desktop.answer(Preference::dark);
    EXPECT_FALSE(a.isDark());
    EXPECT_FALSE(paletteIsDark());

    a.setMode(Appearance::Mode::system);  // asks again
    EXPECT_EQ(desktop.asked(), 2);
    desktop.answer(Preference::dark);
    EXPECT_TRUE(a.isDark());
}

TEST(Appearance, SetModeAnnouncesAndStoresOnlyRealChanges)
{
    startFresh();
    FakeColorScheme desktop;
    Appearance a;
    QSignalSpy changed(&a, &Appearance::modeChanged);

    a.setMode(Appearance::Mode::system);  // what it already is
    EXPECT_EQ(changed.count(), 0);
    // Setting the mode it already has writes nothing, so the key stays absent instead of becoming
    // "system".
    EXPECT_FALSE(Defaults::shared().contains("appearance"));
    EXPECT_EQ(desktop.asked(), 0);

    // announced is the running total of signals, not a count per step: the repeated dark stays at
    // 1, then light brings it to 2.
    struct Step { Appearance::Mode mode; int announced; const char* stored; } steps[] = {
        {Appearance::Mode::dark, 1, "dark"},
        {Appearance::Mode::dark, 1, "dark"},
        {Appearance::Mode::light, 2, "light"},
        {Appearance::Mode::system, 3, "system"},
        {Appearance::Mode::system, 3, "system"},
    };
    for (const auto& s : steps) {
        a.setMode(s.mode);
        EXPECT_EQ(changed.count(), s.announced) << s.stored;
        EXPECT_EQ(Defaults::shared().text("appearance"), QString(s.stored));
    }
    // Of the five steps only the change from light to system asks the desktop; repeating system
    // does not ask again.
    EXPECT_EQ(desktop.asked(), 1);
}
