// The goal panel and the bubble as data and as drawn: the pill's text, Send,
// Esc in either field, the rows, and where a dragged bubble stays.
#include "agents/WarmAgent.h"
#include "base/Time.h"
#include "app/AppName.h"
#include "app/Palette.h"
#include "guide/Guide.h"
#include "guide/GuideFollow.h"
#include "guide/GuideGeometry.h"
#include "guide/view/GuideAskView.h"
#include "guide/view/GuideBubble.h"
#include "guide/view/GuideFields.h"
#include "guide/view/GuidePanels.h"
#include "guide/view/GuideSim.h"
#include "guide/view/GuideWindows.h"
#include "support/EngineRoot.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeClock.h"
#include "support/FakeWorkspaces.h"
#include "support/GuideSteps.h"
#include "support/LogLines.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QApplication>
#include <QTextDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Phase = GuideState::Phase;

// Delivers what is queued without running an event loop. Handling one event can post others, such
// as a layout request after a text change, so a few rounds are made before sizes and positions are
// read.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

QStringList labels(QWidget* root)
{
    QStringList out;
    // A label counts unless it was hidden itself. One inside a hidden parent is not visible to the
    // root but still passes the second test, so these lists tell what was built rather than what
    // is on screen.
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) || !l->isHidden()) out << l->text();
    return out;
}

// Returns the first button with exactly this text, or null, so callers check the result before
// using it.
QPushButton* pushButton(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// A step whose words the test chooses; without a target it is one that gets no ring.
GuideStep said(int id, const QString& say, std::optional<QRectF> target, bool done = false)
{
    GuideStep s = guideStep(id, target, done);
    s.say = say;
    return s;
}

class GuidePanelsTest : public ::testing::Test {
public:
    // The front app has to be in place before a test starts the guide, because its name and pid
    // are taken from there. The settle hook lets the pictures drawn by GuideSim use the same event
    // rounds as the tests.
    void SetUp() override
    {
        apps.apps = {{4242, "editor", "Editor"}};
        apps.front(4242);
        GuideWindows::install();
        GuideSim::setSettleForTesting([](int) { settle(); });
    }
    void TearDown() override
    {
        // Closing comes first so that the warm process is told to end; the waits after it then
        // make sure none is left using the engine root when the fixture is destroyed.
        Guide::close();
        GuideSim::setSettleForTesting({});
        EXPECT_TRUE(QTest::qWaitFor([] { return !WarmAgent::guide().anyRunning(); }, 30000));
        EXPECT_TRUE(root.waitUntilDone());
    }
    // The bubble on screen with steps shown.
    GuideBubble* showing(QList<GuideStep> steps)
    {
        // Fills the shared state directly and draws the bubble from it, so no question is asked
        // and no answer is needed. A later change can rebuild the bubble, so tests fetch it again
        // after a click.
        GuideState& s = Guide::state();
        s.setGoal("search onion ring recipe");
        s.setPhase(Phase::showing);
        s.setSteps(steps);
        Guide::showBubble();
        settle();
        return GuidePanels::bubble();
    }

    EngineRoot root;
    FakeAppRegistry apps;
};

}  // namespace

TEST(GuideBubbleText, PillTextByPhaseAndSend)
{
    // A state of its own, apart from the one the guide shares, so nothing here reaches the other
    // tests.
    GuideState s;
    s.setSay("Reading the screen");
    struct Case {
        Phase phase;
        QString text;
    };
    // One of the three steps is done, which gives the "2 left" expected in the showing phase.
    s.setSteps({guideStep(1, std::nullopt, true), guideStep(2, std::nullopt), guideStep(3, std::nullopt)});
    const Case cases[] = {{Phase::asking, "Guide"},
                          {Phase::looking, "Guide \u00B7 Reading the screen"},
                          {Phase::showing, "Guide \u00B7 2 left"},
                          {Phase::done, "Guide \u00B7 done"},
                          {Phase::failed, "Guide"}};
    for (const Case& c : cases) {
        s.setPhase(c.phase);
        EXPECT_EQ(GuideBubble::pillText(s), c.text);
    }
    s.setPhase(Phase::showing);
    s.setSteps({guideStep(1, std::nullopt, true)});
    // Crossing off the last step does not finish the guide: the pill counts down to 0 and says
    // done only when the phase does.
    EXPECT_EQ(GuideBubble::pillText(s), "Guide \u00B7 0 left");

    EXPECT_FALSE(GuideBubble::canSend(""));
    // Spaces and tabs alone leave Send off, whereas text between spaces turns it on.
    EXPECT_FALSE(GuideBubble::canSend(" \t  "));
    EXPECT_TRUE(GuideBubble::canSend("\n"));  // Send is on; the guide ignores it
    EXPECT_TRUE(GuideBubble::canSend("  x "));
    EXPECT_EQ(GuideAskView::placeholder("this app"), "What do you want to do in this app?");
}

TEST_F(GuidePanelsTest, EscInTheGoalFieldClosesTheGuideAndReturnWantsAGoal)
{
    Guide::start();
    settle();
    QWidget* panel = GuidePanels::askPanel();
    ASSERT_TRUE(panel);
    auto* view = panel->findChild<GuideAskView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->field()->placeholderText(), "What do you want to do in Editor?");
    EXPECT_TRUE(labels(panel).contains(AppName::shown() + " numbers every step on the screen. You do the clicking. Esc to cancel."));
    // Centred, 60 points below the top of the visible area.
    const QRectF visible = GuideGeometry::fromCocoa(GuideGeometry::visibleArea(), GuideGeometry::top());
    // Window positions are whole pixels, so the fraction is cut here just as it is when the panel
    // is placed.
    EXPECT_EQ(panel->y(), int(visible.top() + 60));
    // An odd difference between the two widths cannot be halved exactly, hence the one pixel of
    // leeway.
    EXPECT_NEAR(panel->geometry().center().x(), visible.center().x(), 1);
    // Return in this field submits the goal instead of adding a line. With a single space typed it
    // must do nothing, so that Esc below still finds the panel open.
    QTest::keyClick(view->field(), Qt::Key_Space);
    QTest::keyClick(view->field(), Qt::Key_Return);
    EXPECT_TRUE(GuidePanels::askPanel());  // a blank goal: the panel stays
    EXPECT_EQ(Guide::state().phase(), Phase::asking);
    QTest::keyClick(view->field(), Qt::Key_Escape);
    EXPECT_FALSE(GuidePanels::askPanel());
}

// The goal panel takes the keyboard when it opens, so typing and Esc reach its
// field through the window as a user's keys do.
TEST_F(GuidePanelsTest, TheGoalPanelTakesTheKeyboardAndEscThroughItClosesTheGuide)
{
    Guide::start();
    settle();
    // A guarded pointer turns null when the panel is destroyed, which the last check relies on; a
    // plain pointer could not tell.
    QPointer<QWidget> panel = GuidePanels::askPanel();
    ASSERT_TRUE(panel);
    auto* view = panel->findChild<GuideAskView*>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    EXPECT_EQ(QApplication::focusWidget(), view->field());
    QTest::keyClicks(QApplication::focusWidget(), "rename");
    EXPECT_EQ(view->field()->toPlainText(), "rename");
    // Sent to the window and not to the field, so the key arrives only if the window passes it on
    // to the widget that has the focus.
    QTest::keyClick(panel->windowHandle(), Qt::Key_Escape);
    settle();
    // Deferred deletions are not carried out by the plain rounds in settle(), since no event loop
    // is running, so they are asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GuidePanels::askPanel());
    EXPECT_TRUE(panel.isNull());
}

TEST_F(GuidePanelsTest, RowsCrossOffAndNoRingLines)
{
    // The first step has no target and the second has one, so exactly one line about a missing
    // ring is expected.
    GuideBubble* bubble = showing({said(1, "Click the address bar", std::nullopt), said(2, "Press Enter", QRectF(10, 10, 50, 20))});
    ASSERT_TRUE(bubble);
    const QString noRing = "No ring: " + AppName::shown() + " couldn't find this on screen. Click here when done.";
    EXPECT_EQ(labels(bubble).count(noRing), 1);
    EXPECT_TRUE(labels(bubble).contains(GuideBubble::note(false)));
    // A step not yet done is drawn in red, a done one in the secondary colour.
    const auto drawnIn = [](QWidget* root, const QString& words) {
        // The colour is read through the label's own foreground role. If no label has these words
        // the colour is invalid and the comparison fails.
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->text() == words) return l->palette().color(l->foregroundRole());
        return QColor();
    };
    // Taken from the bubble's own palette, so the expected red matches the light or dark look it
    // was drawn in.
    const Palette::Tone tone = Palette::tone(bubble->palette());
    EXPECT_EQ(drawnIn(bubble, "Click the address bar"), Palette::system(Palette::System::red, tone));
    EXPECT_EQ(drawnIn(bubble, "Press Enter"), Palette::system(Palette::System::red, tone));
    // Each row is a button found by its object name, made of the word and the step's number;
    // renaming it would break this lookup.
    auto* row = bubble->findChild<QAbstractButton*>("step 1");
    ASSERT_TRUE(row);
    row->click();
    settle();
    EXPECT_TRUE(Guide::state().steps()[0].done);
    // The bubble is fetched again because the click may have replaced the one held above.
    EXPECT_EQ(labels(GuidePanels::bubble()).count(noRing), 0);  // once done the line goes
    EXPECT_EQ(drawnIn(GuidePanels::bubble(), "Click the address bar"), Palette::secondary(tone));
    EXPECT_EQ(TestHome::logLines("guide: step"), QStringList{"guide: step 1 done"});
    // The picture is saved for people to look at; nothing compares it.
    Render::save(GuideSim::bubblePicture(0), "guide-bubble-steps-dark");
}

TEST_F(GuidePanelsTest, EscInTheMoreFieldOnlyHidesItAndSendFollowsTheText)
{
    GuideBubble* bubble = showing({said(1, "Click Save", QRectF(10, 10, 50, 20))});
    // Any button will do as a start, since the check after the loop insists on the right text and
    // fails if none had it.
    auto* link = bubble->findChild<QAbstractButton*>();
    for (QAbstractButton* b : bubble->findChildren<QAbstractButton*>())
        if (b->text() == "Tell it more…") link = b;
    ASSERT_TRUE(link && link->text() == "Tell it more…");
    link->click();
    settle();
    bubble = GuidePanels::bubble();
    auto* field = qobject_cast<GuideField*>(bubble->moreField());
    ASSERT_TRUE(field);
    QPushButton* send = pushButton(bubble, "Send");
    ASSERT_TRUE(send);
    EXPECT_FALSE(send->isEnabled());
    // The two spaces stay in the field even though they do not turn Send on, which is why the
    // draft read at the end begins with them.
    QTest::keyClicks(field, "  ");
    EXPECT_FALSE(send->isEnabled());
    QTest::keyClicks(field, "the blue one");
    EXPECT_TRUE(send->isEnabled());
    Render::save(GuideSim::bubblePicture(0), "guide-bubble-more-dark");
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(Guide::state().moreOpen());
    EXPECT_EQ(Guide::state().phase(), Phase::showing);  // the guide goes on
    EXPECT_TRUE(GuidePanels::bubbleWindow());
    // Esc hides the field without dropping the draft, so opening it again must bring the same text
    // back.
    Guide::state().setMoreOpen(true);
    Guide::showBubble();
    settle();
    // Read by property name because the bubble hands the field out as a plain widget.
    EXPECT_EQ(GuidePanels::bubble()->moreField()->property("plainText").toString(), "  the blue one");
}

// The more field takes the keyboard in a window that accepts it, while the app
// being guided stays the one guided; sent, the keyboard goes back to that app.
TEST_F(GuidePanelsTest, TheMoreFieldTakesTheKeyboardAndTheGuidedAppStays)
{
    GuideBubble* bubble = showing({said(1, "Click Save", QRectF(10, 10, 50, 20))});
    // Held with a guard to show that one window lives through the change to accepting focus and
    // back; the same pointer is checked again at the end.
    QPointer<QWidget> window = GuidePanels::bubbleWindow();
    ASSERT_TRUE(window);
    // At rest the bubble refuses the focus, so clicking a row does not take the keyboard from the
    // app being guided.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QAbstractButton* link = nullptr;
    for (QAbstractButton* b : bubble->findChildren<QAbstractButton*>())
        if (b->text() == "Tell it more…") link = b;
    ASSERT_TRUE(link);
    link->click();
    settle();
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Our window has the keyboard: this program is the one in front now.
    const qint64 self = QCoreApplication::applicationPid();
    // Imitates what a real desktop does once our window is active. If the guide simply took
    // whatever is in front, it would now pick this program instead of Editor.
    apps.apps.append({self, "vesk", "Vesk"});
    apps.front(self);
    QWidget* field = GuidePanels::bubble()->moreField();
    ASSERT_TRUE(field);
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), "the blue one");
    // Return sends the note, closing the field, and the log line proves that tell() accepted it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(TestHome::logLines("guide: told"), QStringList{"guide: told more"});
    EXPECT_NE(Guide::state().say(), "There's no app in front to guide.");
    EXPECT_EQ(Guide::state().appName, "Editor");
    ASSERT_FALSE(apps.activated.isEmpty());
    // The last app activated must be Editor, so that the user's next keys go there and not to the
    // bubble.
    EXPECT_EQ(apps.activated.last().pid, 4242);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(GuidePanelsTest, ADraggedBubbleKeepsItsTopLeftThroughPillAndPanel)
{
    showing({said(1, "Click Save", QRectF(10, 10, 50, 20)), said(2, "Click Cancel", QRectF(100, 10, 50, 20))});
    QWidget* window = GuidePanels::bubbleWindow();
    ASSERT_TRUE(window);
    const QPoint spot = window->pos();
    // Away from the default place, so keeping this spot cannot be confused with being placed
    // again.
    window->move(200, 150);  // the user's drag
    Guide::state().setMinimized(true);
    Guide::showBubble();
    settle();
    EXPECT_EQ(window->pos(), QPoint(200, 150));
    // Kept for comparison with the panel, which must be taller while its top left corner stays
    // where it was.
    const int pillHeight = window->height();
    Guide::state().setMinimized(false);
    Guide::showBubble();
    settle();
    EXPECT_EQ(window->pos(), QPoint(200, 150));
    EXPECT_GT(window->height(), pillHeight);  // it grew downwards
    // The next look puts it back at its spot.
    Guide::state().placed.reset();
    Guide::showBubble();
    settle();
    // The place is worked out from the window's current size, so it is asked for after settling.
    // The next check makes sure that this default differs from the dragged spot.
    EXPECT_EQ(window->pos(), GuidePanels::placeFor(window->size()));
    EXPECT_NE(window->pos(), QPoint(200, 150));
    (void)spot;
}

TEST_F(GuidePanelsTest, PhasesAsDrawn)
{
    // The reading row counts seconds: a held clock keeps it at "0s" however slow the drawing.
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    GuideState& s = Guide::state();
    // With the clock held, the time since this moment stays zero, which gives the "0s" in front of
    // the looking text.
    s.setSince(Time::now());
    s.setGoal("search onion ring recipe");
    struct Case {
        const char* name;
        Phase phase;
        QString say;
        QStringList buttons;
    };
    // Only a failed guide offers another try, and while it is looking there is no push button at
    // all.
    const Case cases[] = {
        {"done", Phase::done, "All done.", {"Close"}},
        {"failed", Phase::failed, "The guide didn't answer. Try Look again.", {"Try again", "Close"}},
        {"looking", Phase::looking, "Reading the screen", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.setPhase(c.phase);
        s.setSay(c.say);
        Guide::showBubble();
        settle();
        GuideBubble* bubble = GuidePanels::bubble();
        QStringList buttons;
        // The comparison is on order as well as text, so "Try again" has to come before "Close".
        for (QPushButton* b : bubble->findChildren<QPushButton*>()) buttons << b->text();
        EXPECT_EQ(buttons, c.buttons);
        const QStringList shown = labels(bubble);
        // Only the looking phase puts the elapsed seconds ahead of its sentence; the other two
        // show it unchanged.
        EXPECT_TRUE(shown.contains(c.phase == Phase::looking ? "0s \u00B7 " + c.say : c.say)) << shown.join("|").toStdString();
        for (bool dark : {false, true}) {
            QWidget* w = GuidePanels::bubbleWindow();
            // The dark picture is drawn by GuideSim and the light one is grabbed from the window
            // itself; both are only saved.
            Render::save(dark ? GuideSim::bubblePicture(0) : w->grab().toImage(),
                         QString("guide-bubble-%1-%2").arg(c.name, dark ? "dark" : "light"));
        }
    }
}

// The correction field shows whole lines: one when empty, growing with the text up to four.
TEST_F(GuidePanelsTest, TheMoreFieldShowsWholeLinesFromOneToFour)
{
    ASSERT_TRUE(showing({said(1, "Click Save", QRectF(10, 10, 50, 20))}));
    Guide::state().setMoreOpen(true);
    Guide::showBubble();
    settle();
    auto* field = qobject_cast<GuideField*>(GuidePanels::bubble()->moreField());
    ASSERT_TRUE(field);
    struct Case {
        QString text;
        int lines;
    };
    // The last text has six lines and must stop at four, while the third shows that a typed
    // newline counts as a line.
    const Case cases[] = {{"", 1}, {"the blue one", 1}, {"the blue one\nleft", 2}, {"1\n2\n3\n4\n5\n6", 4}};
    for (const Case& c : cases) {
        field->setPlainText(c.text);
        settle();
        // Whole lines of its font, give or take the edit's own pixel or two, never half a line more.
        const double inside = field->viewport()->height() - 2 * field->document()->documentMargin();
        // The margins come off first, then the height is divided by the line spacing. With a
        // margin of 4 and a spacing of 16, a viewport 40 high gives (40 - 8) / 16 = 2 lines.
        EXPECT_NEAR(inside / field->fontMetrics().lineSpacing(), c.lines, 0.25) << c.text.toStdString();
    }
    Render::save(GuideSim::bubblePicture(0), "guide-bubble-more-lines-dark");
}

// The goal field (one to eight lines) and the correction field (one to four) grow
// with the lines their text wraps into at their real width and font: every line
// whole, no scroll bar while the text fits; past the most they scroll.
TEST_F(GuidePanelsTest, TheGuidesFieldsGrowWithTheLinesTheirTextWrapsInto)
{
    struct Field {
        const char* name;
        int most;
        // Opens the field in its real window and returns it, or null if it never appeared, which
        // the loop reports by name.
        std::function<GuideField*()> open;
    };
    const Field fields[] = {
        {"goal", 8,
         [] {
             Guide::start();
             settle();
             auto* view = GuidePanels::askPanel() ? GuidePanels::askPanel()->findChild<GuideAskView*>() : nullptr;
             return view ? view->field() : nullptr;
         }},
        {"more", 4,
         [this] {
             showing({said(1, "Click Save", QRectF(10, 10, 50, 20))});
             Guide::state().setMoreOpen(true);
             Guide::showBubble();
             settle();
             return GuidePanels::bubble() ? qobject_cast<GuideField*>(GuidePanels::bubble()->moreField()) : nullptr;
         }},
    };
    for (const Field& f : fields) {
        GuideField* field = f.open();
        ASSERT_TRUE(field) << f.name;
        // Two lines fit in both fields. Five fit in the goal field, which allows eight, but go
        // past the four of the correction field, so both outcomes are covered.
        for (const int lines : {2, 5}) {
            // Words until the field's own layout wraps them into that many lines.
            QString text;
            int laidOut = 0;
            // The limit of 400 words ends the loop even if the text never wraps; the check after
            // it then fails instead of the test hanging.
            for (int word = 0; word < 400 && laidOut < lines; ++word) {
                text += (word ? " " : "") + QString("word%1").arg(word);
                field->setPlainText(text);
                settle();
                // The layout of a plain text edit gives its height in lines, not pixels, so the
                // number can be compared with the wanted count directly.
                laidOut = int(field->document()->documentLayout()->documentSize().height());
            }
            // Words are short and added one at a time, so the count rises by one line at a time
            // and stops exactly at the wanted number.
            ASSERT_EQ(laidOut, lines) << f.name;
            const int shown = std::min(lines, f.most);
            const double inside = field->viewport()->height() - 2 * field->document()->documentMargin();
            EXPECT_NEAR(inside / field->fontMetrics().lineSpacing(), shown, 0.25) << f.name << " with " << lines << " lines";
            EXPECT_EQ(field->verticalScrollBar()->isVisible(), lines > f.most) << f.name << " with " << lines << " lines";
            // A field grown to its full text must not be left scrolled, or its first line would be
            // cut off although there is room.
            if (lines <= f.most) EXPECT_EQ(field->verticalScrollBar()->value(), 0) << f.name;
            // This counts every wrapped line, not just those in view: with five lines in the
            // correction field it is 5 while only 4 are visible.
            EXPECT_EQ(field->shownLines(), lines) << f.name;
        }
        // The limit of eight marks the goal field, whose panel is grabbed directly; the other
        // field is drawn as part of the bubble.
        Render::save(f.most == 8 ? Render::grab(GuidePanels::askPanel(), {}, 1) : GuideSim::bubblePicture(0),
                     QString("guide-%1-field-five-lines").arg(f.name));
        // Closed between the two fields so that the second one starts without the first one's
        // panel or phase.
        Guide::close();
        settle();
    }
}

// On a desktop that cannot blend windows the rounded goal panel is shaped to what
// it draws, as the dock and the bubble are: no black corners.
TEST_F(GuidePanelsTest, WhereNothingBlendsTheGoalPanelIsShapedToItsRoundedCorners)
{
    FakeWorkspaces workspaces;
    // Set before the guide starts, so the panel already finds a desktop without blending when it
    // is built.
    workspaces.blends = false;
    Guide::start();
    settle();
    QWidget* panel = GuidePanels::askPanel();
    ASSERT_TRUE(panel);
    const QRegion mask = panel->mask();
    // A widget without a mask returns an empty region, which would pass all the corner checks
    // below. The centre being inside proves that a shape was really set.
    EXPECT_TRUE(mask.contains(panel->rect().center()));
    // Pixels run from 0 to width - 1 and height - 1, so these are the outermost ones, which the
    // rounding must leave out.
    for (const QPoint corner : {QPoint(0, 0), QPoint(panel->width() - 1, 0), QPoint(0, panel->height() - 1),
                                QPoint(panel->width() - 1, panel->height() - 1)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
}
