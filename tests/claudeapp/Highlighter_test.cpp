// The highlighter's keys, hints, selection and routing, with its real dim
// layers offscreen, the key monitor and screen grab doubled, and every wait on
// a fake clock.
#include "claudeapp/AskPanel.h"
#include "paste/ClaudeAppSettings.h"
#include "claudeapp/Highlighter.h"
#include "paste/Paster.h"
#include "claudeapp/view/SelectionView.h"
#include "paste/PasterSteps.h"
#include "platform/Defaults.h"
#include "support/ClockTimers.h"
#include "support/FakeAlerts.h"
#include "support/FakeClipboard.h"
#include "support/FakeClock.h"
#include "support/FakeInputMonitor.h"
#include "support/FakePermissionProbe.h"
#include "support/FakeScreenGrab.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QDialog>
#include <QDir>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Mode = Highlighter::Mode;
// These are the monitor's own bits, passed to monitor.hold(); the stored trigger uses the separate
// ModifierFlags bits.
constexpr unsigned Super = InputMonitor::super, Alt = InputMonitor::alt, Shift = InputMonitor::shift,
                   Ctrl = InputMonitor::control;

// The highlighter is one shared object that outlives a test, so SetUp hands it this fixture's
// schedule, screen and layer maker again each time. A test then drives it through monitor.hold()
// and mouse events, moves time with timers.advance(), and reads the outcome from panelCount(), the
// log and the pending grabs.
class HighlighterTest : public ::testing::Test {
protected:
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone("Europe/Paris"))};
    ClockTimers timers{clock};
    FakePermissionProbe probe;
    FakeInputMonitor monitor;
    FakeScreenGrab grab;
    FakeAlerts alerts;
    FakeClipboard clipboard;
    QStringList hints;
    int logged = 0;

    void SetUp() override
    {
        probe.setAccessibility(true);
        probe.setScreen(true);
        Paster::resetForTesting();
        PasterSteps::setSchedule(timers.schedule());
        AskPanel::setSchedule(timers.schedule());
        Highlighter& h = Highlighter::shared();
        h.setSchedule(timers.schedule());
        // One screen with its corner at the origin, so a point in the dim has the same numbers on
        // the desktop, and the tests compare the two without converting.
        h.setScreensForTesting({QRect(0, 0, 800, 600)});
        // The real dim layers, with each one's hint noted.
        h.setLayerMaker([this](const Highlighter::LayerPlan& plan) {
            hints << plan.hint;
            return SelectionView::maker()(plan);
        });
        h.install();
        // Counted last, so that lines written while installing stay out of a test's own list.
        logged = TestHome::logLines().size();
    }
    void TearDown() override
    {
        AskPanel::close();
        Paster::resetForTesting();
    }
    QStringList lines() const { return TestHome::logLines().mid(logged); }
    // Returns the first visible dim layer, or null when none is up. Hidden layers are passed over,
    // so null means the dim is gone from the screen even if a widget object still exists.
    static SelectionView* view()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<SelectionView*>(w); v && v->isVisible()) return v;
        return nullptr;
    }
    // Plays a drag on the layer: press, one move, and a release unless release is false, which
    // leaves the drag under way.
    static void drag(SelectionView* v, QPoint from, QPoint to, bool release = true)
    {
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        // The move is built by hand with no button as its cause and the left one as held, which is
        // what marks it as part of a drag.
        QMouseEvent move(QEvent::MouseMove, to, v->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(v, &move);
        if (release) QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    }
    static QStringList leftovers()
    {
        return QDir(QDir::tempPath()).entryList({"vesk-*.png"}, QDir::Files);
    }
};

}  // namespace

// In the stored flags control stands for Super, option for Alt and command for Ctrl, as the
// expected texts show. The text keeps the order Super, Ctrl, Alt, Shift, whatever the order of the
// bits in the expression.
TEST(HighlighterTexts, DescribeAndKeysLabel)
{
    namespace F = ModifierFlags;
    struct Case {
        quint64 flags;
        QString described;
    } cases[] = {
        {0, "none"},
        {F::control | F::option | F::shift | F::command, "Super+Ctrl+Alt+Shift"},
        {F::control | F::option, "Super+Alt"},
        {F::control | F::option | F::command, "Super+Ctrl+Alt"},
    };
    for (const Case& c : cases) EXPECT_EQ(Highlighter::describe(c.flags), c.described) << c.flags;

    Highlighter& h = Highlighter::shared();
    EXPECT_EQ(h.keysLabel(), "Super+Alt");
    // A set outside the offered ones is written out; a stored value naming no key, or a negative one, is the default.
    for (const auto& [stored, label] : QList<std::pair<qint64, QString>>{
             {qint64(F::control | F::option | F::command), "Super+Ctrl+Alt"},
             {qint64(F::option | F::shift), "Alt+Shift"},
             {-5, "Super+Alt"},
             {0, "Super+Alt"}}) {
        Defaults::shared().set(ClaudeAppSettings::highlightKeys, stored);
        EXPECT_EQ(h.keysLabel(), label) << stored;
    }
    QStringList offered;
    for (const auto& t : Highlighter::triggers()) offered << t.label;
    EXPECT_EQ(offered, (QStringList{"Super+Alt", "Super+Shift", "Alt+Shift", "Super+Ctrl", "Ctrl+Alt"}));
}

TEST(HighlighterTexts, StoredModeIsDrawOnlyWhenExactlySo)
{
    Highlighter& h = Highlighter::shared();
    for (const auto& [stored, mode] :
         QList<std::pair<QString, Mode>>{{"draw", Mode::draw}, {"Draw", Mode::area}, {"area", Mode::area}, {"x", Mode::area}}) {
        Defaults::shared().set(ClaudeAppSettings::captureMode, stored);
        EXPECT_EQ(h.mode(), mode) << stored.toStdString();
    }
    h.setMode(Mode::draw);
    EXPECT_EQ(Defaults::shared().get(ClaudeAppSettings::captureMode), "draw");
}

TEST(SelectionDrawn, AreaAndDrawRules)
{
    const QSizeF screen(2000, 1000);
    const QRectF frame(0, 0, 2000, 1000);
    // Start and end count y downwards from the view's top, while the result counts it upwards from
    // the bottom. An area ending at y 105 on the 1000-high screen therefore has its lower edge at
    // 1000 − 105 = 895.
    struct Case {
        Mode mode;
        QPointF start, end;
        std::optional<QRectF> drawn;
    } cases[] = {
        {Mode::area, {100, 100}, {105, 103}, std::nullopt},               // 5 × 3: too small
        {Mode::area, {100, 100}, {105, 105}, QRectF(100, 895, 5, 5)},     // 5 × 5 kept, y from the bottom
        {Mode::area, {300, 400}, {100, 300}, QRectF(100, 600, 200, 100)}, // any direction
        {Mode::area, {100, 100}, {100, 100}, std::nullopt},               // a click
        {Mode::draw, {500, 500}, {511, 501}, QRectF(340, 339, 331, 321)}, // 11 × 1 grows by 160
        {Mode::draw, {500, 500}, {510, 510}, std::nullopt},               // 10 × 10 is a scribble
        {Mode::draw, {500, 500}, {500, 500}, std::nullopt},               // a click
        {Mode::draw, {5, 5}, {16, 6}, QRectF(0, 834, 176, 166)},          // clipped to the view
    };
    // In the clipped case 5 − 160 is negative, so the box starts at 0 and runs to 16 + 160 = 176
    // across and 6 + 160 = 166 down; its lower edge is then 1000 − 166 = 834.
    for (const Case& c : cases) {
        // Draw mode is judged by the box round the outline, here just the two end points. 500…511
        // × 500…501 grows by 160 on each side to 340…671 × 340…661, so it is 331 × 321 and starts
        // 1000 − 661 = 339 from the bottom. A click has no outline and passes an empty box.
        const QRectF bounds = c.mode == Mode::draw && c.start != c.end ? QRectF(c.start, c.end).normalized() : QRectF();
        EXPECT_EQ(SelectionView::drawn(c.mode, c.start, c.end, bounds, screen, frame), c.drawn)
            << int(c.mode) << " " << c.end.x() << "," << c.end.y();
    }
    EXPECT_EQ(SelectionView::drawn(Mode::area, QPointF(1, 1), std::nullopt, {}, screen, frame), std::nullopt);
    EXPECT_EQ(SelectionView::drawn(Mode::area, QPointF(1, 1), QPointF(50, 50), {}, screen, frame, false), std::nullopt);
}

TEST(HighlighterGeometry, RegionCountsFromTheFirstScreensTop)
{
    const QRect first(0, 0, 1440, 900);
    // A second screen above the first: negative y in the grab's terms.
    const QRect above(0, -1080, 1920, 1080);
    // The upper screen's lower edge is at −1080 + 1080 = 0, the first screen's top, so counted
    // from the bottom it starts at 900.
    EXPECT_EQ(Highlighter::toDesign(above, first), QRectF(0, 900, 1920, 1080));
    // The text holds whole numbers with the fractions cut: 10.7 gives 10 and 200.9 gives 200. The
    // top is 900 − 950 − 100.2, which comes out as −150.
    EXPECT_EQ(Highlighter::region(QRectF(10.7, 950, 200.9, 100.2), first), "10,-150,200,100");
    EXPECT_EQ(Highlighter::desktopRect(QRectF(10, 950, 200, 100), first), QRect(10, -150, 200, 100));
    // With an empty first screen the height counts as 0, so y is 0 − 100 − 30 = −130.
    EXPECT_EQ(Highlighter::region(QRectF(10, 100, 20, 30), {}), "10,-130,20,30");
}

TEST_F(HighlighterTest, ModifierChangesFollowTheExactTrigger)
{
    Highlighter& h = Highlighter::shared();
    EXPECT_TRUE(h.monitorsInstalled());
    monitor.hold(Super | Alt | Shift);  // an extra key: not held
    EXPECT_EQ(h.panelCount(), 0);
    monitor.hold(Shift);  // shares nothing with the trigger
    monitor.hold(Super);  // one key of it
    // Of the three changes so far two are logged: the lone Shift shares no key with the trigger
    // and leaves no line.
    EXPECT_EQ(lines().filter("flags"),
              (QStringList{"flags Super+Alt+Shift held=false panels=0 dragging=false", "flags Super held=false panels=0 dragging=false"}));
    // Neither the larger set nor the partial one has counted as the trigger, so no time is noted
    // yet.
    EXPECT_FALSE(h.keysSeenAt());
    monitor.hold(Super | Alt);
    EXPECT_EQ(h.keysSeenAt(), clock.now());
    EXPECT_EQ(h.panelCount(), 1);
    EXPECT_EQ(lines().filter("dim on"), QStringList{"dim on 1 screen(s), area, from keys"});
    // Letting go before the mouse is pressed cancels.
    monitor.hold(Super);
    EXPECT_EQ(h.panelCount(), 0);
    EXPECT_EQ(lines().last(), "dim off (dragging=false)");
}

TEST_F(HighlighterTest, WithoutScreenCaptureTheAlertComesOncePerRun)
{
    probe.setScreen(false);
    for (int i = 0; i < 2; ++i) {
        // The keys come up between the rounds, so the second press is a fresh trigger and would
        // raise a second alert if the first were forgotten.
        monitor.hold(Super | Alt);
        monitor.hold(0);
    }
    EXPECT_EQ(Highlighter::shared().panelCount(), 0);
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().message, "Screenshots need Screen Recording");
}

TEST_F(HighlighterTest, HintsForButtonKeysAndFinishOnKeys)
{
    Highlighter& h = Highlighter::shared();
    // The wording depends on how the dim was opened. begin() after setFromButton(true) has no keys
    // to let go of and offers a click; the key press after it gets the let-go wording.
    h.setFromButton(true);
    h.begin();
    h.end();
    monitor.hold(Super | Alt);
    monitor.hold(0);
    // With this set, letting go completes the outline instead of cancelling it, so the third hint
    // names Esc as the way out.
    h.setFinishOnKeys(true);
    h.setMode(Mode::draw);
    monitor.hold(Super | Alt);
    monitor.hold(0);
    EXPECT_EQ(hints, (QStringList{"Drag to select an area. Click to cancel.", "Drag to select an area. Let go of Super+Alt to cancel.",
                                  "Draw around what you mean, then let go of Super+Alt. Esc cancels."}));
    // Letting go with nothing drawn ends the dim without calling it too small.
    EXPECT_TRUE(lines().filter("too small").isEmpty());
    EXPECT_EQ(h.panelCount(), 0);
}

// The dim is modal only above a dialog that blocks the program, so that the press
// still reaches it; otherwise Qt hands a modal layer the focus whenever one of our
// windows loses it, and the layer, which never takes the keyboard, warns each time.
TEST_F(HighlighterTest, TheDimIsModalOnlyAboveADialogThatBlocksTheProgram)
{
    // The dialog is shown in the second round only. Its modality is set before that because Qt
    // does not apply a change of modality to a window that is already visible.
    for (const bool dialogUp : {false, true}) {
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        if (dialogUp) dialog.show();
        monitor.hold(Super | Alt);
        SelectionView* v = view();
        ASSERT_TRUE(v) << dialogUp;
        EXPECT_EQ(v->windowModality(), dialogUp ? Qt::ApplicationModal : Qt::NonModal) << dialogUp;
        monitor.hold(0);
        EXPECT_FALSE(view()) << dialogUp;
        dialog.hide();
    }
}

TEST_F(HighlighterTest, AreaDragIsGrabbedAndLeavesNoFileBehind)
{
    Defaults::shared().set(Highlighter::circleAskKey, true);
    Defaults::shared().set(ClaudeAppSettings::askAfterCapture, true);
    Highlighter& h = Highlighter::shared();
    monitor.hold(Super | Alt);
    SelectionView* v = view();
    ASSERT_TRUE(v);
    drag(v, {100, 100}, {300, 200});
    EXPECT_EQ(h.panelCount(), 0);
    EXPECT_TRUE(grab.pending.isEmpty());  // the dim has 0.08 s to go first
    timers.advance(80);
    ASSERT_EQ(grab.pending.size(), 1);
    EXPECT_EQ(grab.pending.first().region, QRect(100, 100, 200, 100));
    // The file is checked while the grab is still pending: it already exists, readable and
    // writable by its owner alone, before the grab finishes.
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(grab.pending.first().file).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    // The logged duration is the fake clock's difference between the start of the grab and
    // finish(), so 42 ms here gives exactly "in 42ms".
    clock.set(clock.now().addMSecs(42));
    grab.finish();
    const QStringList l = lines();
    const qsizetype at = l.indexOf("dim on 1 screen(s), area, from keys");
    ASSERT_GE(at, 0) << l.join('\n').toStdString();
    EXPECT_EQ(l.mid(at + 1, 3), (QStringList{"drag start (area)", "drag done 200x100", "dim off (dragging=true)"}));
    const QStringList shots = l.filter("screencapture");
    ASSERT_EQ(shots.size(), 1);
    EXPECT_TRUE(QRegularExpression("^screencapture exit=0 bytes=[1-9][0-9]* in 42ms$").match(shots.first()).hasMatch())
        << shots.first().toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    // Both ask switches on: the ask box under the capture takes the picture.
    ASSERT_TRUE(AskPanel::state());
    EXPECT_FALSE(AskPanel::state()->png().isEmpty());
}

TEST_F(HighlighterTest, SmallDragsAndLateFinishesTakeNoPicture)
{
    Highlighter& h = Highlighter::shared();
    monitor.hold(Super | Alt);
    drag(view(), {100, 100}, {105, 103});
    EXPECT_EQ(lines().filter("drag too small, cancelled").size(), 1);
    EXPECT_EQ(h.panelCount(), 0);

    // The keys must come up first: the dim opens on a change to the trigger, and they are still
    // held from the drag before.
    monitor.hold(0);
    monitor.hold(Super | Alt);
    SelectionView* v = view();
    ASSERT_TRUE(v);
    drag(v, {100, 100}, {300, 300}, false);
    monitor.type(0xff1b, {});  // Esc
    EXPECT_EQ(lines().filter("highlight cancelled with Esc").size(), 1);
    EXPECT_EQ(h.panelCount(), 0);
    // Called directly, as a release arriving after the cancel would do; it must neither log a drag
    // nor ask for a picture, even once the waits have run out.
    h.finish(QRectF(0, 0, 50, 50), nullptr);  // a late mouse-up within the second
    timers.advance(1000);
    EXPECT_TRUE(lines().filter("drag done").isEmpty());
    EXPECT_TRUE(grab.pending.isEmpty());
    h.begin();
    drag(view(), {10, 10}, {110, 60});
    EXPECT_EQ(lines().filter("drag done"), QStringList{"drag done 100x50"});
}

TEST_F(HighlighterTest, DrawModeKeepsTheOutlineUntilTheGrabEnds)
{
    Highlighter& h = Highlighter::shared();
    h.setMode(Mode::draw);
    monitor.hold(Super | Alt);
    SelectionView* v = view();
    ASSERT_TRUE(v);
    // 11 × 1 grown by 160 on each side is 331 × 321, with its corner at 400 − 160 = 240 and 300 −
    // 160 = 140.
    drag(v, {400, 300}, {411, 301});
    EXPECT_EQ(lines().filter("drag done"), QStringList{"drag done 331x321"});
    // The layer drops its dim but stays up with the drawn line, so one panel still counts here,
    // while an area drag has none left at this point.
    EXPECT_TRUE(v->inkOnly());
    EXPECT_EQ(h.panelCount(), 1);
    timers.advance(60);
    ASSERT_EQ(grab.pending.size(), 1);
    EXPECT_EQ(grab.pending.first().region, QRect(240, 140, 331, 321));
    grab.finish();
    EXPECT_EQ(h.panelCount(), 0);
}

// The window system may hand a drag's release to another window than the dim (a
// grab taken or lost while the dim comes up); the key monitor still sees it come
// up, and the drag ends there, once.
TEST_F(HighlighterTest, ADragEndsWhereTheButtonComesUpWhereverTheReleaseIsDelivered)
{
    struct Case {
        const char* name;
        Mode mode;
        bool finishOnKeys;
        QList<QPoint> moves;             // the moves the dim gets after the press at (100, 100) or (400, 300)
        std::optional<QPoint> dimRelease; // a release the dim gets itself, before the monitor's
        QPoint up;                       // where the monitor sees the button come up
        const char* done;                // the one "drag done" line
    };
    const Case cases[] = {
        {"area, release elsewhere", Mode::area, false, {QPoint(200, 150)}, std::nullopt, QPoint(300, 200), "drag done 200x100"},
        {"area, no move seen either", Mode::area, false, {}, std::nullopt, QPoint(300, 200), "drag done 200x100"},
        {"area, the dim's own release first", Mode::area, false, {}, QPoint(300, 200), QPoint(500, 500), "drag done 200x100"},
        {"draw, release elsewhere", Mode::draw, false, {}, std::nullopt, QPoint(411, 301), "drag done 331x321"},
        {"area, finished by letting go of the keys", Mode::area, true, {}, std::nullopt, QPoint(300, 200), "drag done 200x100"},
    };
    Highlighter& h = Highlighter::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings live in the shared highlighter and would carry over from the case before,
        // so each case sets both.
        h.setMode(c.mode);
        h.setFinishOnKeys(c.finishOnKeys);
        const qsizetype before = lines().size();
        monitor.hold(Super | Alt);
        // A QPointer, since the layer may be deleted when the drag ends; it turns null then and
        // the late release below is skipped.
        QPointer<SelectionView> v = view();
        ASSERT_TRUE(v);
        const QPoint from = c.mode == Mode::area ? QPoint(100, 100) : QPoint(400, 300);
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        for (const QPoint p : c.moves) {
            QMouseEvent move(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(v, &move);
        }
        if (c.dimRelease) QTest::mouseRelease(v, Qt::LeftButton, {}, *c.dimRelease);
        // The point where the monitor sees the button come up stands in for the missing release:
        // from (100, 100) to (300, 200) is 200 × 100 even with no move seen. If the dim had its
        // own release first, the monitor's point at (500, 500) must change nothing.
        monitor.letGo(c.up);
        // With finish-on-keys the button coming up does not end the dim; it waits for the keys,
        // and the selection still ends where the button came up.
        if (c.finishOnKeys) {
            EXPECT_TRUE(lines().mid(before).filter("drag done").isEmpty());
            EXPECT_EQ(h.panelCount(), 1);
            monitor.hold(0);
        }
        // A release the dim gets late counts for nothing more.
        if (v) QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(700, 500));
        EXPECT_EQ(lines().mid(before).filter("drag done"), QStringList{c.done});
        timers.advance(80);
        ASSERT_EQ(grab.pending.size(), 1);
        grab.finish();
        EXPECT_EQ(h.panelCount(), 0);
        monitor.hold(0);
    }

    // No drag under way: a button coming up anywhere leaves the dim as it is.
    h.setMode(Mode::area);
    h.setFinishOnKeys(false);
    monitor.hold(Super | Alt);
    monitor.letGo(QPoint(300, 200));
    EXPECT_EQ(h.panelCount(), 1);
    ASSERT_TRUE(view());
    EXPECT_FALSE(view()->current());
    monitor.hold(0);
    EXPECT_EQ(h.panelCount(), 0);
}

TEST_F(HighlighterTest, RoutingByEnhanceAskSwitchesAndTarget)
{
    using R = Highlighter::Route;
    // Enhance wins over the rest; ask needs both of the other arguments, and either one false
    // leads to paste.
    EXPECT_EQ(Highlighter::routeFor(true, true, true), R::enhance);
    EXPECT_EQ(Highlighter::routeFor(false, true, true), R::ask);
    EXPECT_EQ(Highlighter::routeFor(false, false, true), R::paste);
    EXPECT_EQ(Highlighter::routeFor(false, true, false), R::paste);

    Highlighter& h = Highlighter::shared();
    Defaults::shared().set(Highlighter::circleAskKey, true);
    Defaults::shared().set(ClaudeAppSettings::askAfterCapture, true);
    QList<QByteArray> enhanced;
    bool enhanceOpen = true;
    // The first function is asked again for each routed picture, so flipping enhanceOpen below
    // changes the route without a second setEnhance().
    h.setEnhance([&] { return enhanceOpen; }, [&](const QByteArray& png) { enhanced << png; });
    h.route("PNG1", QRectF(10, 10, 100, 100));
    EXPECT_EQ(enhanced, QList<QByteArray>{"PNG1"});
    EXPECT_FALSE(AskPanel::state());

    enhanceOpen = false;
    h.route("PNG2", QRectF(10, 10, 100, 100));
    ASSERT_TRUE(AskPanel::state());
    EXPECT_EQ(AskPanel::state()->png(), "PNG2");
    AskPanel::close();

    // The labs switch off: the picture goes the usual way, here to the clipboard.
    Defaults::shared().set(Highlighter::circleAskKey, false);
    Defaults::shared().set(ClaudeAppSettings::pasteTarget, QStringLiteral("clipboard"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    h.route(png, QRectF(10, 10, 100, 100));
    EXPECT_FALSE(AskPanel::state());
    EXPECT_EQ(lines().filter("copied image to the clipboard").size(), 1);
}

TEST(SelectionRender, HintRectangleAndOutline)
{
    SelectionView area(Mode::area, "Drag to select an area. Let go of Super+Alt to cancel.", false, QRectF(0, 0, 800, 500));
    area.resize(800, 500);
    const QImage hint = Render::grab(&area, {800, 500}, 1);
    Render::save(hint, "selection-hint");
    // The hint is white, centred, near the top.
    bool white = false;
    for (int x = 200; x < 600 && !white; ++x)
        for (int y = 55; y < 80 && !white; ++y) white = qRed(hint.pixel(x, y)) > 200;
    EXPECT_TRUE(white);

    QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(100, 150));
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 350), QPointF(400, 350), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&area, &move);
    const QImage cut = Render::grab(&area, {800, 500}, 1);
    Render::save(cut, "selection-area");
    EXPECT_NE(cut.pixel(250, 250), cut.pixel(10, 400));  // the rectangle is cut out of the dim

    SelectionView draw(Mode::draw, "Draw around what you mean", false, QRectF(0, 0, 800, 500));
    draw.resize(800, 500);
    QTest::mousePress(&draw, Qt::LeftButton, {}, QPoint(300, 200));
    for (const QPoint p : {QPoint(420, 190), QPoint(470, 260), QPoint(400, 330), QPoint(300, 300), QPoint(290, 210)}) {
        QMouseEvent step(QEvent::MouseMove, p, p, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&draw, &step);
    }
    draw.setInkOnly(true);
    const QImage ink = Render::grab(&draw, {800, 500}, 1);
    Render::save(ink, "selection-draw");
    EXPECT_NE(ink.pixel(10, 10), hint.pixel(10, 10));  // ink only: no dim
    // The outline's leftmost point is the last one, x 290, so the box starts at 290 − 160 = 130
    // and ends at 470 + 160 = 630. In y it runs from 30 to 490 in the view, and 500 − 490 = 10 is
    // its distance from the bottom.
    EXPECT_EQ(draw.drawn(), QRectF(130, 10, 500, 460));  // 300…470 × 190…330, grown by 160, clipped
}

TEST_F(HighlighterTest, OnlyTheCancellingEscIsKeptFromOurWindows)
{
    struct Presses : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) ++seen;
            return false;
        }
    } presses;
    QWidget window;
    // Qt runs filters on the application before those on the window, so a press stopped there does
    // not reach this count.
    window.installEventFilter(&presses);
    const auto esc = [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &e);
    };
    esc();
    EXPECT_EQ(presses.seen, 1);  // idle: passed on
    monitor.hold(Super | Alt);
    // The monitor and the window both see one and the same key press, so the test plays it twice:
    // first here, then through esc().
    monitor.type(0xff1b, {});  // the monitor sees the Esc and cancels
    esc();
    EXPECT_EQ(presses.seen, 1);  // the same press in our window goes no further
    EXPECT_EQ(lines().filter("highlight cancelled with Esc").size(), 1);
    // Keeping the Esc back is bounded in time: after a second the next one is a press of its own
    // and passes.
    timers.advance(1000);
    esc();
    EXPECT_EQ(presses.seen, 2);
}
