#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "paste/ClaudeAppSettings.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/OverlayGeometry.h"
#include "platform/ClaudeMatch.h"
#include "platform/Defaults.h"
#include "support/ClockTimers.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeForeignWindows.h"
#include "support/LogLines.h"
#include "support/TestHome.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

constexpr qint64 claudePid = 4242;
constexpr qint64 otherPid = 5151;

// A window that only keeps what the controller asks of it; the dock's content is
// 64 × 64 collapsed and 222 × 520 expanded.
class RecordingPanelOverlay final : public OverlayPanel {
public:
    explicit RecordingPanelOverlay(const Overlay*& overlay) : m_overlay(overlay) {}
    QSizeF fittingSize() override { return m_overlay && m_overlay->expanded() ? QSizeF(222, 520) : QSizeF(64, 64); }
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& f) override { m_frame = f; }
    bool isShown() const override { return m_shown; }
    void orderFront() override { m_shown = true; }
    void orderOut() override { m_shown = false; }
    bool hasShadow() const override { return m_shadow; }
    void setShadow(bool on) override { m_shadow = on; }
    bool floating() const override { return m_floating; }
    void setFloating(bool on) override { m_floating = on; }
    bool owns(const QWindow*) const override { return false; }

private:
    const Overlay*& m_overlay;
    QRectF m_frame;
    bool m_shown = false;
    bool m_shadow = false;
    bool m_floating = true;
};

// One 1440 × 900 screen with a 25-point bar at the top, Claude and another app,
// the mouse where the test puts it, timers on the fake clock.
struct Desk {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc())};
    ClockTimers timers{clock};
    FakeAppRegistry apps;
    FakeForeignWindows windows;
    QPointF mouse;
    const Overlay* seen = nullptr;
    std::unique_ptr<RecordingPanelOverlay> owned;
    RecordingPanelOverlay* panel = nullptr;

    Desk()
    {
        apps.apps = {{claudePid, ClaudeMatch::appId, "Claude"}, {otherPid, "org.example.editor", "Editor"}};
        apps.front(claudePid);
    }
    // Claude's window in screen (top-left) coordinates.
    void claudeAt(int x, int y, int w, int h) { windows.windows[claudePid] = {7, QRect(x, y, w, h), false, "Claude"}; }

    Overlay::Seams seams()
    {
        Overlay::Seams s;
        s.schedule = timers.schedule();
        s.screens = [] { return QList<Overlay::Screen>{{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}}; };
        s.mouse = [this] { return mouse; };
        return s;
    }
    std::unique_ptr<Overlay> make()
    {
        auto overlay = std::make_unique<Overlay>(true, seams());
        seen = overlay.get();
        owned = std::make_unique<RecordingPanelOverlay>(seen);
        panel = owned.get();
        overlay->attachPanel(panel);
        return overlay;
    }
};

}  // namespace

TEST(Overlay, StartsFromItsStoredSettings)
{
    Desk desk;
    {
        auto overlay = desk.make();
        EXPECT_EQ(Overlay::current(), overlay.get());
        EXPECT_TRUE(overlay->visible());
        EXPECT_TRUE(overlay->expanded());
        EXPECT_FALSE(overlay->pinned());
        EXPECT_EQ(overlay->pinOffset(), QPointF(42, -72));
        EXPECT_EQ(overlay->anchor(), QPointF(1432, 437.5 + 22));
        EXPECT_EQ(overlay->iconSize(), 64);
        EXPECT_TRUE(desk.panel->isShown());
        EXPECT_EQ(Overlay::dockFrame(), QRectF(1432 - 222, 0, 222, 520));
        overlay->setVisible(false);
        EXPECT_FALSE(Overlay::dockFrame());
    }
    EXPECT_EQ(Overlay::current(), nullptr);
    Defaults& d = Defaults::shared();
    EXPECT_EQ(d.boolean("overlay.visible"), false);
    d.setText("overlayAnchor", "{700, 600}");
    d.setText("overlay.pinOffset", "{30, -10}");
    d.setText("dock.expanded", "yes");  // not a Boolean: expanded
    auto overlay = desk.make();
    EXPECT_FALSE(overlay->visible());
    EXPECT_FALSE(desk.panel->isShown());
    EXPECT_TRUE(overlay->expanded());
    EXPECT_EQ(overlay->anchor(), QPointF(700, 600));
    EXPECT_EQ(overlay->pinOffset(), QPointF(30, -10));
}

TEST(Overlay, AnOffScreenAnchorShowsOnTheMainScreen)
{
    Desk desk;
    Defaults::shared().setText("overlayAnchor", "{3000, 2000}");
    auto overlay = desk.make();
    EXPECT_EQ(desk.panel->frame(), QRectF(1440 - 222, 875 - 520, 222, 520));
    // The anchor itself is kept, so the dock goes back when that screen does.
    EXPECT_EQ(overlay->anchor(), QPointF(3000, 2000));
    EXPECT_EQ(Defaults::shared().text("overlayAnchor"), "{3000, 2000}");
}

TEST(Overlay, OstrillaStartsCollapsedHiddenAndSavesItsClampedAnchor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "ostrilla");
    ASSERT_EQ(Flavor::current(), Flavor::ostrilla);
    Defaults::shared().setBool("dock.expanded", true);  // not read in this edition
    Defaults::shared().setText("overlayAnchor", "{3000, 2000}");
    Desk desk;
    auto overlay = desk.make();
    EXPECT_FALSE(overlay->expanded());
    EXPECT_FALSE(overlay->visible());
    EXPECT_EQ(overlay->anchor(), QPointF(1440, 875));
    EXPECT_EQ(Defaults::shared().text("overlayAnchor"), "{1440, 875}");
    overlay->toggle();
    EXPECT_FALSE(overlay->expanded());
}

TEST(Overlay, APinnedDockFollowsClaudeAndHidesBehindOtherApps)
{
    Desk desk;
    desk.claudeAt(80, 60, 900, 780);  // bottom-left: 80, 60; top at 840
    Defaults::shared().setBool("dock.expanded", false);
    auto overlay = desk.make();
    overlay->setPinned(true);
    EXPECT_TRUE(Defaults::shared().get(ClaudeAppSettings::overlayPin));
    EXPECT_EQ(TestHome::logLines("dock pinned"), QStringList{"dock pinned to Claude"});
    // Dragged to 72 points below Claude's top.
    overlay->move(QPointF(0, 768));
    EXPECT_EQ(overlay->pinOffset(), QPointF(42, -72));
    EXPECT_EQ(desk.panel->frame(), QRectF(1022 - 64, 768 - 64, 64, 64));

    desk.claudeAt(200, 100, 900, 780);  // moved right 120 and down 40
    desk.timers.advance(399);
    EXPECT_EQ(desk.panel->frame().x(), 1022 - 64);
    desk.timers.advance(1);
    EXPECT_EQ(desk.panel->frame(), QRectF(1142 - 64, 728 - 64, 64, 64));

    desk.apps.front(otherPid);
    desk.timers.advance(400);
    EXPECT_FALSE(desk.panel->isShown());
    EXPECT_FALSE(Overlay::dockFrame());
    desk.apps.front(claudePid);
    desk.timers.advance(400);
    EXPECT_TRUE(desk.panel->isShown());

    // Minimised or gone, Claude takes the dock with it.
    desk.windows.windows[claudePid].minimised = true;
    desk.timers.advance(400);
    EXPECT_FALSE(desk.panel->isShown());
    desk.windows.windows[claudePid].minimised = false;
    desk.timers.advance(400);
    EXPECT_TRUE(desk.panel->isShown());

    // With the pin feature off the timer runs but nothing moves or hides.
    Features::set(Feature::pin, false);
    desk.apps.front(otherPid);
    desk.claudeAt(0, 0, 900, 780);
    desk.timers.advance(800);
    EXPECT_TRUE(desk.panel->isShown());
    EXPECT_EQ(desk.panel->frame(), QRectF(1142 - 64, 728 - 64, 64, 64));
    EXPECT_TRUE(overlay->pinTimerRunning());

    overlay->setPinned(false);
    EXPECT_FALSE(overlay->pinTimerRunning());
    EXPECT_EQ(desk.timers.pending(), 0);  // nothing polls once unpinned
}

// With no window of Claude's to follow, a pinned dock stays where it was, shown,
// and follows Claude's window once one comes; when it goes, the dock stays again.
TEST(Overlay, PinnedWithNoClaudeWindowTheDockStaysWhereItWas)
{
    Desk desk;
    desk.apps.apps = {{otherPid, "org.example.editor", "Editor"}};
    desk.apps.front(otherPid);
    Defaults::shared().setBool("dock.expanded", false);
    auto overlay = desk.make();
    const QRectF before = desk.panel->frame();
    overlay->setPinned(true);
    desk.timers.advance(1200);
    EXPECT_TRUE(desk.panel->isShown());
    EXPECT_EQ(desk.panel->frame(), before);
    EXPECT_TRUE(overlay->waitingForClaude());
    EXPECT_EQ(TestHome::logLines("dock pinned"),
              QStringList({"dock pinned to Claude: no Claude window, staying where it is", "dock pinned to Claude"}));

    desk.apps.apps << FakeAppRegistry::App{claudePid, ClaudeMatch::appId, "Claude"};
    desk.claudeAt(80, 60, 900, 780);
    desk.apps.front(claudePid);
    desk.timers.advance(400);
    EXPECT_FALSE(overlay->waitingForClaude());
    const QRectF beside = desk.panel->frame();
    EXPECT_EQ(beside.x() + 64, 980 + 42);
    EXPECT_TRUE(desk.panel->isShown());

    desk.apps.apps.removeLast();
    desk.windows.windows.remove(claudePid);
    desk.apps.front(otherPid);
    desk.timers.advance(800);
    EXPECT_TRUE(desk.panel->isShown());
    EXPECT_EQ(desk.panel->frame(), beside);
    EXPECT_EQ(TestHome::logLines("dock pinned").size(), 3);
}

// Asked for from the menu or by --dock-open, a pinned dock that stepped aside for
// another app shows, and stays until Claude is in front again.
TEST(Overlay, AskedForAPinnedDockShowsWhileAnotherAppIsInFront)
{
    Desk desk;
    desk.claudeAt(80, 60, 900, 780);
    auto overlay = desk.make();
    overlay->setPinned(true);
    for (const bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu);
        desk.apps.front(otherPid);
        desk.timers.advance(400);
        ASSERT_FALSE(desk.panel->isShown());
        if (fromMenu) overlay->setVisible(true);
        else overlay->open();
        EXPECT_TRUE(desk.panel->isShown());
        desk.timers.advance(1200);
        EXPECT_TRUE(desk.panel->isShown());
        EXPECT_TRUE(overlay->expanded());
        desk.apps.front(claudePid);
        desk.timers.advance(400);
        EXPECT_TRUE(desk.panel->isShown());
    }
    // Back with Claude once, it steps aside again.
    desk.apps.front(otherPid);
    desk.timers.advance(400);
    EXPECT_FALSE(desk.panel->isShown());
}

TEST(Overlay, PinningAdoptsTheCurrentHeightWithinClaudesWindow)
{
    Desk desk;
    desk.claudeAt(80, 60, 900, 780);  // top at 840, bottom at 60
    Defaults::shared().setBool("dock.expanded", false);
    Defaults::shared().setText("overlayAnchor", "{1300, 700}");
    auto overlay = desk.make();
    overlay->setPinned(true);
    EXPECT_EQ(overlay->pinOffset(), QPointF(42, -140));
    EXPECT_EQ(Defaults::shared().text("overlay.pinOffset"), "{42, -140}");
    EXPECT_EQ(overlay->anchor(), QPointF(1022, 700));
}

TEST(Overlay, MakesRoomBesideClaudeAndGivesItBack)
{
    Desk desk;
    // 1000 wide, its right edge at 1300: 1300 + 8 + 222 passes 1440 by 90.
    desk.claudeAt(300, 60, 1000, 780);
    auto overlay = desk.make();
    overlay->setPinned(true);
    EXPECT_EQ(desk.windows.widthsAsked, (QList<QPair<qint64, int>>{{claudePid, 910}}));
    EXPECT_EQ(TestHome::logLines("make room"), QStringList{"make room: Claude 1000 → 910 pt"});
    ASSERT_TRUE(overlay->madeRoom());
    EXPECT_EQ(overlay->madeRoom()->width, 1000);
    // The expanded dock's left edge is 8 points right of the narrowed window.
    EXPECT_EQ(desk.panel->frame().x(), 300 + 910 + 8);
    desk.timers.advance(2000);
    EXPECT_EQ(desk.windows.widthsAsked.size(), 1);  // made once

    overlay->toggle();  // collapsing gives it back at once
    EXPECT_EQ(desk.windows.windows[claudePid].frame.width(), 1000);
    EXPECT_EQ(TestHome::logLines("make room").last(), "make room: Claude back to 1000 pt");
    EXPECT_FALSE(overlay->madeRoom());

    // Made again, then the user resizes the window: nothing is given back.
    overlay->toggle();
    desk.timers.advance(400);
    ASSERT_TRUE(overlay->madeRoom());
    desk.claudeAt(300, 60, 860, 780);
    desk.timers.advance(400);
    EXPECT_FALSE(overlay->madeRoom());
    const auto asked = desk.windows.widthsAsked.size();
    overlay->setPinned(false);
    EXPECT_EQ(desk.windows.widthsAsked.size(), asked);
}

TEST(Overlay, GivingBackThatFailsSaysSo)
{
    Desk desk;
    desk.claudeAt(300, 60, 1000, 780);
    auto overlay = desk.make();
    overlay->setPinned(true);
    ASSERT_TRUE(overlay->madeRoom());
    desk.windows.refuse = true;
    overlay->setPinned(false);
    EXPECT_EQ(TestHome::logLines("make room").last(), "make room: could not restore Claude's width");
    EXPECT_EQ(desk.windows.windows[claudePid].frame.width(), 910);
}

TEST(Overlay, RoomIsMadeOnlyWhenItHelps)
{
    struct Case {
        int left;
        std::optional<int> width;
        const char* what;
    };
    // 1000 wide: right + 8 + 222 past 1440 by 150, by 1, and by 90.
    const Case cases[] = {{360, std::nullopt, "850 would be under 900"}, {211, std::nullopt, "an overlap of 1"},
                          {300, 910, "an overlap of 90"}};
    for (const Case& c : cases) {
        Desk desk;
        desk.claudeAt(c.left, 60, 1000, 780);
        auto overlay = desk.make();
        overlay->setPinned(true);
        EXPECT_EQ(desk.windows.windows[claudePid].frame.width(), c.width.value_or(1000)) << c.what;
        overlay->setPinned(false);
    }
    // With the make-room feature off, room made before goes back on the next tick.
    Desk desk;
    desk.claudeAt(300, 60, 1000, 780);
    auto overlay = desk.make();
    overlay->setPinned(true);
    Features::set(Feature::makeRoom, false);
    desk.timers.advance(400);
    EXPECT_EQ(desk.windows.windows[claudePid].frame.width(), 1000);
    EXPECT_EQ(desk.panel->frame().x() + 222, 300 + 1000 + 42);
}

TEST(Overlay, DragsMoveClickOrUnpin)
{
    Desk desk;
    desk.claudeAt(80, 60, 900, 780);
    Defaults::shared().setBool("dock.expanded", false);
    auto overlay = desk.make();
    const QPointF start = overlay->anchor();

    // Under 3 points: a click, the dock stays.
    desk.mouse = {500, 500};
    overlay->dragChanged();
    desk.mouse = {502, 501};
    overlay->dragChanged();
    EXPECT_EQ(overlay->anchor(), start + QPointF(2, 1));
    EXPECT_TRUE(overlay->dragEnded());
    EXPECT_EQ(overlay->anchor(), start);
    EXPECT_FALSE(Defaults::shared().contains("overlayAnchor"));

    // A free drag moves and saves the anchor.
    overlay->dragChanged();
    desk.mouse = {400, 450};
    overlay->dragChanged();
    EXPECT_FALSE(overlay->dragEnded());
    EXPECT_EQ(overlay->anchor(), start + QPointF(-102, -51));
    EXPECT_EQ(Defaults::shared().text("overlayAnchor"), OverlayGeometry::pointText(start + QPointF(-102, -51)));

    // Pinned, a vertical drag changes only the height offset.
    overlay->setPinned(true);
    const QPointF pinned = overlay->anchor();
    desk.mouse = {400, 450};
    overlay->dragChanged();
    desk.mouse = {430, 350};
    overlay->dragChanged();
    EXPECT_FALSE(overlay->dragEnded());
    EXPECT_TRUE(overlay->pinned());
    EXPECT_EQ(overlay->anchor(), pinned + QPointF(0, -100));
    EXPECT_EQ(overlay->pinOffset(), QPointF(42, pinned.y() - 100 - 840));
    EXPECT_EQ(Defaults::shared().text("overlay.pinOffset"), OverlayGeometry::pointText(overlay->pinOffset()));

    // Sideways past 40 points it leaves Claude.
    overlay->dragChanged();
    desk.mouse = {471, 350};
    overlay->dragChanged();
    EXPECT_FALSE(overlay->pinned());
    EXPECT_FALSE(overlay->pinTimerRunning());
    EXPECT_EQ(TestHome::logLines("dock unpinned"), QStringList{"dock unpinned by a drag"});
    overlay->dragEnded();
    EXPECT_FALSE(Defaults::shared().get(ClaudeAppSettings::overlayPin));
}

TEST(Overlay, FollowsTheStoredPinAndTheTileSize)
{
    Desk desk;
    desk.claudeAt(80, 60, 900, 780);
    auto overlay = desk.make();
    Defaults::shared().set(ClaudeAppSettings::overlayPin, true);
    EXPECT_TRUE(overlay->pinned());
    EXPECT_TRUE(overlay->pinTimerRunning());
    Defaults::shared().set(ClaudeAppSettings::overlayPin, false);
    EXPECT_FALSE(overlay->pinTimerRunning());

    // The tile size follows its setting as it is written, with no timer between.
    EXPECT_EQ(desk.timers.pending(), 0);
    Defaults::shared().setReal("dock.tileSize", 64.4);
    EXPECT_EQ(overlay->iconSize(), 64);  // half a point or less is no change
    Defaults::shared().setReal("dock.tileSize", 48);
    EXPECT_EQ(overlay->iconSize(), 48);
    EXPECT_EQ(desk.timers.pending(), 0);
}
