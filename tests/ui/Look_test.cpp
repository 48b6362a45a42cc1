/*
 * Checks the shared look helpers on their own: compact amounts, clock texts, colours, tile sizes,
 * and the functions and button that fill the screen with a window. Many tests are tables of inputs
 * and expected results walked by a loop. The unit and the clock style come from the shared
 * Defaults store, so tests that depend on them set or remove the key before the call. The window
 * tests share two more pieces of state, the remembered geometries and the dock panel, and keep
 * their widgets off the real screen.
 */
#include "platform/Defaults.h"
#include "app/Clock.h"
#include "ui/FillButton.h"
#include "app/Fuel.h"
#include "ui/FuelBar.h"
#include "ui/IconTile.h"
#include "app/Palette.h"
#include "ui/UnreadBadge.h"
#include "ui/WindowFill.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {
// The fixed default day makes weekday names predictable: five days later, 2024-03-16, is the
// Saturday used below.
QDateTime at(int h, int m, QDate day = QDate(2024, 3, 11))  // a Monday
{
    return QDateTime(day, QTime(h, m), Qt::LocalTime);
}
}  // namespace

// --- Fuel -------------------------------------------------------------------------

TEST(Fuel, CountIsCompact)
{
    // Below 1000 the number is printed whole, and negatives stay whole even at -20000. From 1000
    // to 9999 it gets one rounded decimal, so 9999 becomes 10.0k. From 10000 the thousands are
    // cut, not rounded: 15500 gives 15k, and 999999 gives 999k rather than 1000k. Millions get one
    // decimal again and have no larger unit above them.
    const struct { qint64 n; const char* text; } cases[] = {
        {0, "0"},         {950, "950"},          {999, "999"},     {-5, "-5"},           {-20000, "-20000"},
        {1000, "1.0k"},   {1250, "1.3k"},        {9999, "10.0k"},  {10000, "10k"},       {15500, "15k"},
        {999999, "999k"}, {1000000, "1.0M"},     {2500000, "2.5M"}, {1234567890, "1234.6M"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fuel::count(c.n), QString::fromUtf8(c.text)) << c.n;
}

TEST(Fuel, OnlyApiInLowerCaseShowsMoney)
{
    Defaults& d = Defaults::shared();
    d.remove("fuel.unit");
    EXPECT_TRUE(Fuel::inTokens());
    // The match is exact: case counts and blanks are not trimmed, and whatever fails it falls back
    // to tokens.
    for (const char* unit : {"tokens", "API", "Api", "", " api"}) {
        d.setText("fuel.unit", unit);
        EXPECT_TRUE(Fuel::inTokens()) << unit;
    }
    d.setInteger("fuel.unit", 1);  // a value of another kind counts as absent
    EXPECT_TRUE(Fuel::inTokens());
    d.setText("fuel.unit", "api");
    EXPECT_FALSE(Fuel::inTokens());
}

TEST(Fuel, HelpText)
{
    // Only the opening and the end of the text are pinned, so its middle can change without
    // touching this test.
    EXPECT_TRUE(Fuel::help().startsWith("Fuel: tokens are every token the runs went through (input, cache and output)"));
    EXPECT_TRUE(Fuel::help().endsWith("on a subscription you don't pay it. Pick one in Settings → Appearance."));
}

// --- FuelBar ----------------------------------------------------------------------

TEST(FuelBar, TooltipsNameThePartItsAmountAndShare)
{
    const FuelBar::Part research{"Research", Fuel{1.5, 15500}, Qt::blue};
    // 15500 of 25000 is 62%, and the amount is cut to 15k just as Fuel::count does it.
    EXPECT_EQ(FuelBar::tooltip(research, 25000, false), "Research: 15k tokens (62%)");
    EXPECT_EQ(FuelBar::tooltip(research, 2.5, true), "Research: $1.50 at API prices (60%)");
    const FuelBar::Part small{"Notes", Fuel{0.004, 950}, Qt::red};
    EXPECT_EQ(FuelBar::tooltip(small, 1000, false), "Notes: 950 tokens (95%)");
    // 0.004 dollars rounds to $0.00 and its 0.4% to 0%, so a part that cost something can still
    // read as nothing.
    EXPECT_EQ(FuelBar::tooltip(small, 1.0, true), "Notes: $0.00 at API prices (0%)");
}

TEST(FuelBar, WidthsFollowValuesWithAFloorAndSkipEmptyParts)
{
    const QList<FuelBar::Part> parts{
        {"Lead", Fuel{3.0, 600}, Qt::blue},
        {"Scout", Fuel{1.0, 400}, Qt::green},
        {"Idle", Fuel{0.0, 0}, Qt::gray},
        {"Tiny", Fuel{0.0, 1}, Qt::red},
    };
    const QList<FuelBar::Segment> tokens = FuelBar::segments(parts, 100, false);
    // A wrong size must end the test here, because the index reads below would go out of range.
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens[0].part, 0);
    EXPECT_EQ(tokens[1].part, 1);
    // The part field is an index into the input list, not into the drawn stretches: Idle at 2 is
    // skipped and Tiny keeps 3, so its colour can still be looked up.
    EXPECT_EQ(tokens[2].part, 3);
    EXPECT_NEAR(tokens[0].rect.width(), 100.0 * 600 / 1001, 1e-9);
    EXPECT_NEAR(tokens[1].rect.width(), 100.0 * 400 / 1001, 1e-9);
    EXPECT_DOUBLE_EQ(tokens[2].rect.width(), 3.0);  // far below 3 points, raised to 3
    EXPECT_DOUBLE_EQ(tokens[0].rect.x(), 0.0);
    // QRectF::right() is x plus width, without the off-by-one of QRect, so Scout starts at 59.94 +
    // 1.5 = 61.44. The widths are shares of the full 100 points; the gaps are not taken off first.
    EXPECT_NEAR(tokens[1].rect.x(), tokens[0].rect.right() + 1.5, 1e-9);
    EXPECT_NEAR(tokens[2].rect.x(), tokens[1].rect.right() + 1.5, 1e-9);
    for (const auto& s : tokens) EXPECT_DOUBLE_EQ(s.rect.height(), 7.0);
    EXPECT_EQ(tokens[2].tooltip, "Tiny: 1 tokens (0%)");

    // In money only the parts that cost something are drawn.
    const QList<FuelBar::Segment> money = FuelBar::segments(parts, 200, true);
    ASSERT_EQ(money.size(), 2);
    // The costs add up to 4 dollars, so 200 points split into 3/4 and 1/4. Tiny has a token but no
    // cost and drops out here.
    EXPECT_DOUBLE_EQ(money[0].rect.width(), 150.0);
    EXPECT_DOUBLE_EQ(money[1].rect.width(), 50.0);

    // The legend keeps every part, the empty one included.
    const QList<FuelBar::LegendItem> legend = FuelBar::legend(parts, false);
    ASSERT_EQ(legend.size(), 4);
    EXPECT_EQ(legend[2].id, "Idle");
    EXPECT_EQ(legend[2].amount, "0");
    EXPECT_EQ(legend[0].amount, "600");
    EXPECT_EQ(FuelBar::legend(parts, true)[0].amount, "$3.00");
}

TEST(FuelBar, AllZeroDrawsNoStretchButKeepsTheLegend)
{
    const QList<FuelBar::Part> parts{{"A", Fuel{}, Qt::blue}, {"B", Fuel{}, Qt::green}};
    // Parts that are all zero give this tiny total instead of 0, which keeps the division for a
    // share defined.
    EXPECT_DOUBLE_EQ(FuelBar::total(parts, false), 0.0001);
    EXPECT_TRUE(FuelBar::segments(parts, 300, false).isEmpty());
    EXPECT_TRUE(FuelBar::segments({}, 300, true).isEmpty());
    EXPECT_EQ(FuelBar::legend(parts, true).size(), 2);
    EXPECT_EQ(FuelBar::legend(parts, true)[1].amount, "$0.00");
}

TEST(FuelBar, WidgetFollowsTheUnitSetting)
{
    // A unit still stored from elsewhere would change the first tooltip, so the key is removed
    // first.
    Defaults::shared().remove("fuel.unit");
    FuelBar bar({{"Research", Fuel{1.0, 15500}, Qt::blue}, {"Write", Fuel{3.0, 9500}, Qt::green}}, false);
    bar.resize(200, 7);
    EXPECT_EQ(bar.tooltipAt(QPointF(5, 3)), "Research: 15k tokens (62%)");
    Defaults::shared().setText("fuel.unit", "api");
    EXPECT_EQ(bar.tooltipAt(QPointF(5, 3)), "Research: $1.00 at API prices (25%)");
    // In money Research takes 50 of the 200 points and Write starts at 51.5, so x = 190 falls in
    // Write. The next check, at y = 20, lies below the 7-point bar and hits nothing.
    EXPECT_EQ(bar.tooltipAt(QPointF(190, 3)), "Write: $3.00 at API prices (75%)");
    EXPECT_TRUE(bar.tooltipAt(QPointF(5, 20)).isEmpty());
}

// --- Clock ------------------------------------------------------------------------

TEST(Clock, StylesPickTheHourCycle)
{
    const QString us = QLocale(QLocale::English, QLocale::UnitedStates).timeFormat(QLocale::ShortFormat);
    const QString de = QLocale(QLocale::German, QLocale::Germany).timeFormat(QLocale::ShortFormat);
    // The styles 24 and 12 win over the locale's format. The other values here, unknown ones
    // included, are decided by whether that format has an AM/PM marker.
    EXPECT_TRUE(Clock::uses24For("24", us));
    EXPECT_FALSE(Clock::uses24For("12", de));
    EXPECT_FALSE(Clock::uses24For("system", us));
    EXPECT_TRUE(Clock::uses24For("system", de));
    EXPECT_TRUE(Clock::uses24For("", de));
    EXPECT_FALSE(Clock::uses24For("twenty-four", us));
    EXPECT_TRUE(Clock::uses24For("system", ""));  // no format: "h", which has no AM/PM marker
    EXPECT_TRUE(Clock::formatIs24("HH 'and' mm"));  // a quoted "a" is no marker
    EXPECT_FALSE(Clock::formatIs24("h:mm ap"));
}

TEST(Clock, TimeByStoredStyle)
{
    Defaults& d = Defaults::shared();
    // In the 12-hour style hour 0 reads as 12 AM and hour 12 as 12 PM. The last three rows follow
    // the locale, so their texts hold only when the tests run under en_US.
    const struct { const char* style; int h, m; const char* text; } cases[] = {
        {"24", 14, 5, "14:05"},      {"24", 0, 7, "00:07"},      {"12", 14, 5, "2:05 PM"},
        {"12", 0, 7, "12:07 AM"},    {"12", 12, 0, "12:00 PM"},  {"12", 9, 30, "9:30 AM"},
        {"system", 14, 5, "2:05 PM"},  // en_US
        {nullptr, 23, 59, "11:59 PM"},  // absent counts as system
        {"bogus", 8, 1, "8:01 AM"},
    };
    for (const auto& c : cases) {
        // A row without a style must remove the key, or the style of the row before would still be
        // stored.
        if (c.style) d.setText("clock.style", c.style); else d.remove("clock.style");
        EXPECT_EQ(Clock::time(at(c.h, c.m)), QString::fromUtf8(c.text)) << (c.style ? c.style : "absent");
    }
    d.setText("clock.style", "24");
    EXPECT_EQ(Clock::dayTime(at(14, 5)), "Mon 14:05");
    d.setText("clock.style", "12");
    EXPECT_EQ(Clock::dayTime(at(14, 5, QDate(2024, 3, 16))), "Sat 2:05 PM");
}

TEST(Clock, StoredTimesShowInTheUsersStyleOrComeBackUnchanged)
{
    Defaults& d = Defaults::shared();
    // Text that reads as an hour and a minute is formatted anew, so 7:5 becomes 07:05, and one
    // trailing colon is tolerated. The rest comes back character for character in both styles: a
    // lone number, a third field, a sign, a leading blank, or a value out of range such as 25:00
    // or 12:60. Nothing is clamped.
    const struct { const char* stored; const char* as24; const char* as12; } cases[] = {
        {"07:30", "07:30", "7:30 AM"}, {"7:5", "07:05", "7:05 AM"},  {"23:59", "23:59", "11:59 PM"},
        {"00:00", "00:00", "12:00 AM"}, {"07:30:", "07:30", "7:30 AM"}, {"02:30", "02:30", "2:30 AM"},
        {"7", "7", "7"},               {"a:b", "a:b", "a:b"},       {"25:00", "25:00", "25:00"},
        {"12:60", "12:60", "12:60"},   {"1:2:3", "1:2:3", "1:2:3"}, {"", "", ""},
        {"-1:30", "-1:30", "-1:30"},   {" 7:30", " 7:30", " 7:30"},
    };
    // On the night the clocks go forward 02:30 does not exist, yet a stored 02:30 still reads as 02:30.
    FakeClock clock(QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::LocalTime));
    // Clock::hhmm takes no style argument, so the style is stored right before each call.
    for (const auto& c : cases) {
        d.setText("clock.style", "24");
        EXPECT_EQ(Clock::hhmm(c.stored), QString::fromUtf8(c.as24)) << c.stored;
        d.setText("clock.style", "12");
        EXPECT_EQ(Clock::hhmm(c.stored), QString::fromUtf8(c.as12)) << c.stored;
    }
}

// --- Palette ----------------------------------------------------------------------

TEST(Palette, MissionsByKind)
{
    using Palette::Tone;
    // Kinds match exactly, case included: "Watch" is not "watch" and gets the orbit colour, as do
    // an absent, an empty and an unknown kind.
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
    // If these colours were equal, the table above could not tell a matched kind from the
    // fallback.
    EXPECT_NE(Palette::watch(Tone::light), Palette::orbit(Tone::light));
    EXPECT_NE(Palette::task(Tone::light), Palette::orbit(Tone::light));
}

TEST(Palette, MembersCycleByPosition)
{
    using Palette::Tone;
    // A member's colour is the position in the team modulo the six colours: fay at 5 gets the last
    // one, and gus at 6 wraps to 6 % 6 = 0.
    const QStringList team{"ana", "bo", "cy", "di", "ed", "fay", "gus", "bo"};
    const QList<QColor> cycle = Palette::agentColors(Tone::light);
    ASSERT_EQ(cycle.size(), 6);
    EXPECT_EQ(cycle[0], Palette::system(Palette::System::cyan, Tone::light));
    EXPECT_EQ(cycle[1], Palette::system(Palette::System::mint, Tone::light));
    EXPECT_EQ(cycle[5], Palette::system(Palette::System::purple, Tone::light));
    EXPECT_EQ(Palette::colorOfAgent("ana", team, Tone::light), cycle[0]);
    EXPECT_EQ(Palette::colorOfAgent("bo", team, Tone::light), cycle[1]);  // the first match counts
    EXPECT_EQ(Palette::colorOfAgent("fay", team, Tone::light), cycle[5]);
    EXPECT_EQ(Palette::colorOfAgent("gus", team, Tone::light), cycle[0]);  // position 6: cyan again
    // Names are compared with case, so "Ana" counts as not on the team and gets the member colour,
    // as any name does when the team is empty.
    EXPECT_EQ(Palette::colorOfAgent("Ana", team, Tone::light), Palette::member(Tone::light));
    EXPECT_EQ(Palette::colorOfAgent("zed", team, Tone::light), Palette::member(Tone::light));
    EXPECT_EQ(Palette::colorOfAgent("ana", {}, Tone::light), Palette::member(Tone::light));
    // The member colour is the same cyan as the first of the cycle, so a stranger and the first
    // member look alike.
    EXPECT_EQ(Palette::member(Tone::light), Palette::system(Palette::System::cyan, Tone::light));
}

TEST(Palette, AuthorsByLabel)
{
    using Palette::Tone;
    // Three labels have colours of their own and an empty one is secondary. Otherwise a short
    // label in capitals counts as an officer: four letters (CFOS) still do, five (CHIEF) do not.
    // Length is counted in characters, not bytes, since "ÉTÉ" takes five bytes in UTF-8 and still
    // passes.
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
    // Both palettes come from this one copy and differ only in the Window colour, so that colour
    // alone decides the tone here.
    QPalette p = light.palette();
    p.setColor(QPalette::Window, QColor(245, 245, 245));
    light.setPalette(p);
    p.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setPalette(p);
    EXPECT_EQ(Palette::tone(light.palette()), Tone::light);
    EXPECT_EQ(Palette::tone(dark.palette()), Tone::dark);
    EXPECT_NE(Palette::orbit(Tone::light), Palette::orbit(Tone::dark));
}

// --- WindowFill -------------------------------------------------------------------

TEST(WindowFill, TargetLeavesRoomForTheDock)
{
    // The height and top stay those of the visible area; only the sides give way. A panel at 1600
    // leaves 1600 - 8 = 1592 points, and one ending at 320 moves the left edge to 328. The side
    // follows the panel's centre against the middle, 960: 500 + 1000 / 2 = 1000 is on the right,
    // 200 + 1300 / 2 = 850 on the left. Widths below 600 are raised to 600, as with 500 - 8 = 492.
    const QRect visible(0, 25, 1920, 1055);
    const struct { std::optional<QRect> panel; QRect expected; } cases[] = {
        {std::nullopt, visible},
        {QRect(1600, 200, 300, 600), QRect(0, 25, 1592, 1055)},     // on the right: 8-point gap before it
        {QRect(20, 200, 300, 600), QRect(328, 25, 1592, 1055)},     // on the left: 8-point gap after it
        {QRect(2000, 200, 300, 600), visible},                      // on another screen
        {QRect(400, 200, 300, 600), QRect(708, 25, 1212, 1055)},   // left of the middle counts as the left
        {QRect(500, 200, 1000, 600), QRect(0, 25, 600, 1055)},     // a wide panel on the right: still 600 wide
        {QRect(200, 200, 1300, 600), QRect(1508, 25, 600, 1055)},  // a wide one on the left: 600, left edge kept
    };
    for (const auto& c : cases) EXPECT_EQ(WindowFill::target(visible, c.panel), c.expected);
    // A screen that does not start at the origin.
    EXPECT_EQ(WindowFill::target(QRect(1920, 0, 1280, 800), QRect(2900, 100, 280, 500)), QRect(1920, 0, 972, 800));
}

TEST(WindowFill, ToggleFillsAndPutsBack)
{
    // Null must be accepted and leave no entry behind; the empty map also shows that this test
    // starts clean.
    WindowFill::toggle(nullptr);  // nothing to do
    EXPECT_TRUE(WindowFill::before().isEmpty());

    QWidget window;
    // Qt treats the window as shown, with geometry and visibility, but puts nothing on the real
    // screen.
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.setGeometry(100, 120, 400, 300);
    window.show();
    // Pending show and resize events have to run first, or the geometry read next might not be the
    // settled one that toggle remembers.
    QApplication::processEvents();
    const QRect original = window.geometry();
    const QRect visible = window.screen()->availableGeometry();

    WindowFill::toggle(&window);
    EXPECT_TRUE(WindowFill::isFilled(&window));
    // The first toggle stores the old geometry under the window's pointer. That entry is what the
    // second toggle restores from, and it is removed afterwards.
    EXPECT_EQ(WindowFill::before().value(&window), original);
    EXPECT_EQ(window.geometry(), WindowFill::target(visible, std::nullopt));

    WindowFill::toggle(&window);
    EXPECT_FALSE(WindowFill::isFilled(&window));
    EXPECT_EQ(window.geometry(), original);
    EXPECT_TRUE(WindowFill::before().isEmpty());
}

TEST(WindowFill, VisibleDockPanelIsLeftRoom)
{
    QWidget window, panel;
    for (QWidget* w : {&window, &panel}) w->setAttribute(Qt::WA_DontShowOnScreen, true);
    window.setGeometry(10, 10, 300, 200);
    window.show();
    const QRect visible = window.screen()->availableGeometry();
    // The panel sits near the right edge, so the window has to end before it. Being hidden, it
    // takes no room yet.
    panel.setGeometry(visible.right() - 60, visible.top() + 50, 50, 400);
    WindowFill::setDockPanel(&panel);

    WindowFill::toggle(&window);  // the panel is hidden: the whole area
    EXPECT_EQ(window.geometry(), visible);
    // Puts the window back, so that the toggle after panel.show() fills again instead of
    // restoring.
    WindowFill::toggle(&window);

    panel.show();
    QApplication::processEvents();
    WindowFill::toggle(&window);
    // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1 before
    // the 8-point gap.
    EXPECT_EQ(window.geometry().right() + 1 + 8, panel.frameGeometry().left());
    EXPECT_EQ(window.geometry(), WindowFill::target(visible, panel.frameGeometry()));
    // The panel is a local widget while the setting is shared, so it is cleared before the panel
    // is destroyed and before other tests fill a window.
    WindowFill::setDockPanel(nullptr);
}

TEST(WindowFill, AClosedWindowLeavesNoEntry)
{
    // Allocated by hand so that it can be deleted in mid-test. The map is keyed by pointer: a
    // leftover entry could be taken for a later window at the same address.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    window->show();
    WindowFill::toggle(window);
    EXPECT_TRUE(WindowFill::isFilled(window));
    delete window;
    EXPECT_TRUE(WindowFill::before().isEmpty());
}

TEST(FillButton, TogglesTheWindowAndItsIcon)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.setGeometry(50, 60, 320, 240);
    // The button is a child of the window, which deletes it, and a click acts on that window.
    auto* button = new FillButton(&window);
    window.show();
    QApplication::processEvents();
    const QRect original = window.geometry();

    EXPECT_EQ(button->text(), "Fill the screen");
    EXPECT_EQ(button->toolTip(), "Fill the screen up to Tromble's dock (Meta+Ctrl+F); again to put it back");
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F));
    EXPECT_EQ(button->currentSymbol(), "arrow.down.left.and.arrow.up.right");
    EXPECT_FALSE(button->icon().isNull());

    button->click();
    // The tick goes up by one with each click, when filling and when putting back alike.
    EXPECT_EQ(button->state().tick(), 1);
    EXPECT_TRUE(WindowFill::isFilled(&window));
    EXPECT_EQ(button->currentSymbol(), "arrow.up.right.and.arrow.down.left");
    button->click();
    EXPECT_EQ(button->state().tick(), 2);
    EXPECT_EQ(window.geometry(), original);
    EXPECT_EQ(button->currentSymbol(), "arrow.down.left.and.arrow.up.right");
}

// --- Tiles and badges -------------------------------------------------------------

TEST(IconTile, Geometry)
{
    // The radius is 26% of the side: 30 * 0.26 = 7.8.
    EXPECT_DOUBLE_EQ(IconTile::cornerRadius(30), 7.8);
    // Without a scale the symbol takes 52% of the side and is centred: 50 * 0.52 = 26, leaving (50
    // - 26) / 2 = 12 on each side. A given scale replaces the 52%.
    EXPECT_EQ(IconTile::symbolBox(50, std::nullopt), QRectF(12, 12, 26, 26));
    EXPECT_EQ(IconTile::symbolBox(40, 0.5), QRectF(10, 10, 20, 20));
    IconTile tile("star.fill", Qt::red, 22.5);
    // Widget sizes are whole numbers, so a side of 22.5 goes up to 23 rather than being cut to 22.
    EXPECT_EQ(tile.size(), QSize(23, 23));
    UnreadBadge badge(9);
    EXPECT_EQ(badge.size(), QSize(9, 9));
    EXPECT_EQ(badge.toolTip(), "New result");
}
