// Reading an app's menu bar and window, and the desktop's panels, over a tree
// double read through the accessibility service's own reader thread.
#include "guide/GuideRead.h"
#include "guide/GuideScreen.h"
#include "support/FakeAccessibility.h"
#include "support/FakeAppRegistry.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
using NodeGuideRead = FakeAccessibility::Node;
constexpr int kWaitGuideRead = 30000;  // a bound on events; nothing here waits for time to pass
constexpr qint64 kPidGuideRead = 4242;

// Turns the callback into a return value by running the event loop until the answer is in. On a
// timeout the test fails and goes on with an empty result. `own` holds the rectangles of our own
// windows.
GuideRead::Result read(const QList<QRectF>& own = {})
{
    std::optional<GuideRead::Result> got;
    GuideRead::read(kPidGuideRead, own, [&](const GuideRead::Result& r) { got = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kWaitGuideRead));
    return got.value_or(GuideRead::Result{});
}

// `after` is the last number already given out, so the first control found gets after + 1; `shown`
// is the area a control must be in to count.
GuideControls around(int after, const QRectF& shown)
{
    std::optional<GuideControls> got;
    GuideRead::aroundScreen(after, shown, [&](const GuideControls& c) { got = c; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kWaitGuideRead));
    return got.value_or(GuideControls{});
}

NodeGuideRead nodeGuideRead(int role, const QString& name, QRect frame, quint64 states = 0)
{
    NodeGuideRead n;
    n.role = role;
    n.name = name;
    n.frame = frame;
    n.states = states;
    return n;
}

// One string per control, number, role and label, so that a single comparison checks order,
// numbering and content.
QStringList words(const GuideControls& controls)
{
    QStringList out;
    for (const GuideControl& c : controls) out << QString::number(c.n) + " " + c.role + " " + c.label;
    return out;
}

// An app with a window of 1200 × 800 at (0, 0) and, when asked, a menu bar in it.
struct App {
    // read() is handed no tree and works on the double that is alive, so an App must be built
    // before the call and live until it returns.
    FakeAccessibility tree;
    QString window;
    QString bar;
    explicit App(int menuItems = 0)
    {
        const QString app = tree.addApp(kPidGuideRead);
        window = tree.add(app, nodeGuideRead(A::roleFrame, "Editor", QRect(0, 0, 1200, 800), A::bit(A::stateActive)));
        if (menuItems > 0) {
            bar = tree.add(window, nodeGuideRead(A::roleMenuBar, "", QRect(0, 0, 1200, 24)));
            for (int i = 0; i < menuItems; ++i) tree.add(bar, nodeGuideRead(A::roleMenuItem, QString("Menu %1").arg(i), QRect(i * 50, 0, 48, 24)));
        }
    }
};

}  // namespace

TEST(GuideRead, FieldsAndMenuItemsFirstThenButtonsUpTo200)
{
    // 15 menu items and 5 fields are kept first, which leaves 200 - 20 = 180 places for the 300
    // buttons: B0 to B179. Being kept first doesn't change the order of the list: the fields were
    // added after the buttons and come after them, as numbers 196 to 200.
    App app(15);
    const QString pane = app.tree.add(app.window, nodeGuideRead(A::rolePanel, "", QRect(0, 30, 1200, 770)));
    for (int i = 0; i < 300; ++i)
        app.tree.add(pane, nodeGuideRead(A::rolePushButton, QString("B%1").arg(i), QRect((i % 30) * 40, 40 + (i / 30) * 30, 38, 28)));
    // The last row of buttons ends at y 40 + 9 * 30 + 28 = 338, so the fields at 400 cover none of
    // them.
    for (int i = 0; i < 5; ++i)
        app.tree.add(pane, nodeGuideRead(A::roleEntry, QString("Field %1").arg(i), QRect(i * 200, 400, 190, 24), A::bit(A::stateEditable)));

    const GuideRead::Result r = read();
    ASSERT_TRUE(r.window);
    EXPECT_EQ(*r.window, QRectF(0, 0, 1200, 800));
    ASSERT_EQ(r.controls.size(), 200);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(r.controls[i].n, i + 1);
    // No system menu on the left here: every menu-bar item counts, and only once.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(r.controls[i].role, "menubaritem");
    EXPECT_EQ(r.controls[0].label, "Menu 0");
    EXPECT_EQ(r.controls[15].label, "B0");
    EXPECT_EQ(r.controls[194].label, "B179");
    EXPECT_EQ(words(r.controls.mid(195)),
              (QStringList{"196 textfield Field 0", "197 textfield Field 1", "198 textfield Field 2", "199 textfield Field 3",
                           "200 textfield Field 4"}));
    EXPECT_EQ(r.controls[16].frame, QRectF(40, 40, 38, 28));
    // A control keeps a handle to its element besides its frame; the owner shows that the handle
    // came from the double.
    ASSERT_TRUE(r.controls[16].element);
    EXPECT_EQ(r.controls[16].element->owner, "fake");
}

TEST(GuideRead, ManyFieldsLeaveNoRoomForButtons)
{
    App app;
    // The cap of 200 limits how many buttons are added, not the fields: all 250 fields stay and no
    // button joins them. The fields end at y 746, above the buttons at 780, so the buttons aren't
    // missing because something covers them.
    for (int i = 0; i < 250; ++i)
        app.tree.add(app.window, nodeGuideRead(A::roleEntry, QString("F%1").arg(i), QRect((i % 10) * 110, (i / 10) * 30, 100, 26), A::bit(A::stateEditable)));
    for (int i = 0; i < 50; ++i) app.tree.add(app.window, nodeGuideRead(A::rolePushButton, QString("B%1").arg(i), QRect(i * 20, 780, 18, 18)));
    const GuideRead::Result r = read();
    ASSERT_EQ(r.controls.size(), 250);
    for (const GuideControl& c : r.controls) EXPECT_EQ(c.role, "textfield");
    EXPECT_EQ(r.controls.last().n, 250);
}

TEST(GuideRead, ATableGivesItsFirstTwelveRowsAndItsHeader)
{
    App app;
    const QString table = app.tree.add(app.window, nodeGuideRead(A::roleTable, "", QRect(0, 0, 600, 800)));
    const QString header = app.tree.add(table, nodeGuideRead(A::rolePanel, "", QRect(0, 0, 600, 20)));
    app.tree.add(header, nodeGuideRead(A::rolePushButton, "Sort", QRect(0, 0, 60, 20)));
    // Each row holds a button one level down, so a row that is left out takes its button with it:
    // 12 rows, the header's button and 12 row buttons make 25 controls.
    for (int i = 0; i < 500; ++i) {
        const QString row = app.tree.add(table, nodeGuideRead(A::roleTableRow, QString("Row %1").arg(i), QRect(0, 20 + i * 20, 600, 20)));
        app.tree.add(row, nodeGuideRead(A::rolePushButton, QString("Open %1").arg(i), QRect(500, 20 + i * 20, 90, 20)));
    }
    const GuideRead::Result r = read();
    // The header is walked; rows come before what is inside the header, a level down.
    QStringList want;
    for (int i = 0; i < 12; ++i) want << QString("%1 row Row %2").arg(i + 1).arg(i);
    want << "13 button Sort";
    for (int i = 0; i < 12; ++i) want << QString("%1 button Open %2").arg(i + 14).arg(i);
    EXPECT_EQ(words(r.controls), want);
    // Nothing below the later rows was even looked at (that alone would be 488 more).
    EXPECT_LT(app.tree.looked(), 1000);
}

TEST(GuideRead, SizesAndLabels)
{
    App app;
    const QString w = app.window;
    // A control 2 wide or 2 high is left out, however long its other side is. What is left out
    // uses up no number, so the list below still counts from 1.
    app.tree.add(w, nodeGuideRead(A::rolePushButton, "Thin", QRect(0, 0, 2, 30)));
    app.tree.add(w, nodeGuideRead(A::rolePushButton, "Flat", QRect(10, 0, 30, 2)));
    app.tree.add(w, nodeGuideRead(A::rolePushButton, "", QRect(50, 0, 30, 30)));  // nothing to call it
    app.tree.add(w, nodeGuideRead(A::rolePushButton, "   ", QRect(90, 0, 30, 30)));
    // An empty name falls back to the description, and for the field below, which has neither, to
    // its text.
    NodeGuideRead described = nodeGuideRead(A::rolePushButton, "", QRect(130, 0, 30, 30));
    described.description = "Close tab";
    app.tree.add(w, described);
    NodeGuideRead valued = nodeGuideRead(A::roleEntry, "", QRect(170, 0, 100, 30), A::bit(A::stateEditable));
    valued.text = "typed text";
    app.tree.add(w, valued);
    // A label made of spaces alone counts as none, but one with other characters keeps its spaces:
    // this one is expected untrimmed.
    app.tree.add(w, nodeGuideRead(A::rolePushButton, "  padded  ", QRect(280, 0, 60, 30)));
    // Labels are cut to 60 characters.
    app.tree.add(w, nodeGuideRead(A::rolePushButton, QString(100, QChar('x')), QRect(350, 0, 60, 30)));
    // A label three levels down counts; four levels down does not.
    const QString holder = app.tree.add(w, nodeGuideRead(A::rolePushButton, "", QRect(420, 0, 60, 30)));
    // Counted from the button, g1 is one level down, g2 two and the label three. The second button
    // has one panel more, which puts its label at four and leaves the button without a name.
    const QString g1 = app.tree.add(holder, nodeGuideRead(A::rolePanel, "", QRect(420, 0, 60, 30)));
    const QString g2 = app.tree.add(g1, nodeGuideRead(A::rolePanel, "", QRect(420, 0, 60, 30)));
    app.tree.add(g2, nodeGuideRead(A::roleLabel, "Deep", QRect(420, 0, 60, 30)));
    const QString tooDeep = app.tree.add(w, nodeGuideRead(A::rolePushButton, "", QRect(500, 0, 60, 30)));
    const QString h1 = app.tree.add(tooDeep, nodeGuideRead(A::rolePanel, "", QRect(500, 0, 60, 30)));
    const QString h2 = app.tree.add(h1, nodeGuideRead(A::rolePanel, "", QRect(500, 0, 60, 30)));
    const QString h3 = app.tree.add(h2, nodeGuideRead(A::rolePanel, "", QRect(500, 0, 60, 30)));
    app.tree.add(h3, nodeGuideRead(A::roleLabel, "Too deep", QRect(500, 0, 60, 30)));

    EXPECT_EQ(words(read().controls),
              (QStringList{"1 button Close tab", "2 textfield typed text", "3 button   padded  ",
                           "4 button " + QString(60, QChar('x')), "5 button Deep"}));
}

TEST(GuideRead, WhatIsOnTopDecidesVisibility)
{
    App app;  // A = 960000, a twelfth is 80000
    const QString w = app.window;
    // Hits an ancestor no larger than a twelfth of the window: visible.
    const QString small = app.tree.add(w, nodeGuideRead(A::rolePanel, "", QRect(0, 0, 200, 100)));
    // The group has no area, so no point lies in it and the hit ends at the panel around it, not
    // at the button. That panel is 200 * 100 = 20000, well under 80000.
    const QString smallGroup = app.tree.add(small, nodeGuideRead(A::rolePanel, "", {}));
    app.tree.add(smallGroup, nodeGuideRead(A::rolePushButton, "In small", QRect(10, 10, 50, 20)));
    // Hits an ancestor larger than that: hidden.
    const QString big = app.tree.add(w, nodeGuideRead(A::rolePanel, "", QRect(300, 0, 600, 400)));
    // The same arrangement with a panel of 600 * 400 = 240000, three times the limit, so a hit on
    // it says nothing for the button.
    const QString bigGroup = app.tree.add(big, nodeGuideRead(A::rolePanel, "", {}));
    app.tree.add(bigGroup, nodeGuideRead(A::rolePushButton, "In big", QRect(310, 10, 50, 20)));
    // Hits a label inside it: visible.
    const QString labelled = app.tree.add(w, nodeGuideRead(A::rolePushButton, "Labelled", QRect(10, 500, 80, 30)));
    app.tree.add(labelled, nodeGuideRead(A::roleLabel, "Labelled", QRect(12, 502, 76, 26)));
    // Covered by a sheet met first at that point: hidden.
    app.tree.add(w, nodeGuideRead(A::rolePanel, "Sheet", QRect(900, 500, 300, 300)), "sheet");
    // Its centre (990, 565) lies inside the sheet, which is neither an ancestor of the button nor
    // part of it.
    app.tree.add(w, nodeGuideRead(A::rolePushButton, "Under the sheet", QRect(950, 550, 80, 30)));
    // A neighbour inside the same group, within the button's frame: visible.
    const QString group = app.tree.add(w, nodeGuideRead(A::rolePanel, "", QRect(10, 600, 200, 60)));
    app.tree.add(group, nodeGuideRead(A::roleLabel, "Badge", QRect(20, 610, 60, 20)));
    // Badge and button have the same frame, so the hit at the centre finds the badge, which was
    // added first. Their shared parent is what makes the button count as visible.
    app.tree.add(group, nodeGuideRead(A::rolePushButton, "Beside", QRect(20, 610, 60, 20)));

    // The order goes by depth, not by when a control was added: Labelled is directly in the
    // window, Beside one level below and In small two.
    EXPECT_EQ(words(read().controls), (QStringList{"1 button Labelled", "2 button Beside", "3 button In small"}));
}

TEST(GuideRead, OurOwnWindowsMoveOrSkipTheProbe)
{
    App app;
    // The sheet covers the button's centre (150, 120), so without our window the probe hits the
    // sheet and the button is dropped, as the second read shows.
    app.tree.add(app.window, nodeGuideRead(A::rolePanel, "Sheet", QRect(0, 0, 400, 400)));
    app.tree.add(app.window, nodeGuideRead(A::rolePushButton, "Covered", QRect(100, 100, 100, 40)));
    // Under the sheet, but entirely under our bubble too: counted as visible without asking.
    EXPECT_EQ(words(read({QRectF(90, 90, 200, 100)}).controls), (QStringList{"1 button Covered"}));
    EXPECT_EQ(words(read().controls), QStringList());

    const QRectF f(100, 100, 100, 40);
    // The probe is the frame's centre if none of our windows covers it.
    EXPECT_EQ(GuideRead::probe(f, {}), QPointF(150, 120));
    // Our window covers the centre, so the probe moves to a point in the same frame that is free:
    // x 120, which is 20 in from the left edge, at the same height.
    EXPECT_EQ(GuideRead::probe(f, {QRectF(140, 110, 20, 20)}), QPointF(120, 120));
    // No point is left to ask about, hence no value; this is the case in which read() above
    // counted the button as visible.
    EXPECT_EQ(GuideRead::probe(f, {QRectF(0, 0, 500, 500)}), std::nullopt);
}

// An app without a window still gets an answer, and its window is absent, not an empty rectangle.
TEST(GuideRead, NoWindowNoRectangle)
{
    FakeAccessibility tree;
    tree.addApp(kPidGuideRead);
    const GuideRead::Result r = read();
    EXPECT_FALSE(r.window);
    EXPECT_TRUE(r.controls.isEmpty());
}

TEST(GuideRead, PanelButtonsOnScreenUpTo80)
{
    FakeAccessibility tree;
    FakeAppRegistry apps;
    // Three panels are registered, but the first two already fill the limit: 60 launchers from 200
    // and 20 of the 30 window buttons from 201.
    apps.docks = {200, 201, 202};
    const QString panel = tree.add(tree.addApp(200), nodeGuideRead(A::roleFrame, "panel", QRect(0, 1040, 1920, 40)));
    for (int i = 0; i < 60; ++i) tree.add(panel, nodeGuideRead(A::rolePushButton, QString("Launcher %1").arg(i), QRect(i * 30, 1042, 28, 36)));
    // This one and the next two must not be counted: one lies right of the 1920 wide screen, one
    // has a blank name and one is a label, not a button. If one got in, found[60] would no longer
    // be the second panel's first button.
    tree.add(panel, nodeGuideRead(A::rolePushButton, "Off screen", QRect(3000, 1042, 28, 36)));
    tree.add(panel, nodeGuideRead(A::rolePushButton, " ", QRect(1850, 1042, 28, 36)));
    tree.add(panel, nodeGuideRead(A::roleLabel, "Clock", QRect(1880, 1042, 28, 36)));
    const QString other = tree.add(tree.addApp(201), nodeGuideRead(A::roleFrame, "tasks", QRect(0, 0, 1920, 30)));
    for (int i = 0; i < 30; ++i)
        tree.add(other, nodeGuideRead(A::roleToggleButton, QString("Window %1 with a long title that goes on and on and on").arg(i), QRect(i * 60, 0, 58, 30)));

    const GuideControls found = around(10, QRectF(0, 0, 1920, 1080));
    ASSERT_EQ(found.size(), 80);
    EXPECT_EQ(found.first().n, 11);
    EXPECT_EQ(found.first().role, "dockitem");
    EXPECT_EQ(found.first().label, "Launcher 0");
    EXPECT_EQ(found[59].label, "Launcher 59");
    EXPECT_EQ(found[60].label, QString("Window 0 with a long title that goes on and on and on").left(60));
    // Numbering goes on from the 10 passed in, so 80 controls end at 90.
    EXPECT_EQ(found.last().n, 90);
    EXPECT_FALSE(tree.asked().contains(202));  // full before the third panel

    EXPECT_TRUE(around(0, QRectF()).isEmpty());  // no screens: nothing is on one
}

TEST(GuideScreen, TheScreenAroundAWindow)
{
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)};
    // The window's centre (2400, 400) is on the second screen. Here and in the next check the main
    // screen passed in is the other one, so the fallback can't give the expected result by luck.
    EXPECT_EQ(GuideScreen::screenRect(QRectF(2000, 100, 800, 600), screens, 0), screens[1]);
    EXPECT_EQ(GuideScreen::screenRect(QRectF(100, 100, 800, 600), screens, 1), screens[0]);
    // Centred between the screens (below both): the main one.
    EXPECT_EQ(GuideScreen::screenRect(QRectF(1500, 1100, 800, 200), screens, 1), screens[1]);
    // Without screens the window's own rectangle comes back, so the index of the main screen isn't
    // used on an empty list.
    EXPECT_EQ(GuideScreen::screenRect(QRectF(5, 5, 10, 10), {}, 0), QRectF(5, 5, 10, 10));
}
