// The ask box under a capture: where it opens, and a question answered by the
// stand-in engine through the shared store, polled on a fake clock.
#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "claudeapp/AskPanel.h"
#include "claudeapp/view/AskView.h"
#include "ui/ClampedLabel.h"
#include "ui/MarkdownView.h"
#include "support/ClockTimers.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/FakeWorkspaces.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Phase = AskState::Phase;

// The panel is reached through static functions, so its state would carry over from one test to
// the next. SetUp gives it a fake schedule and a fixed screen, and TearDown closes it while the
// timers and clock, which are members, still exist.
class AskPanelTest : public ::testing::Test {
protected:
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone("Europe/Paris"))};
    ClockTimers timers{clock};
    DataFolder data{TestHome::dataFolder()};
    EngineRoot root;
    int logged = 0;

    void SetUp() override
    {
        // The agent has to be on disk before the refresh, which makes the shared store read the
        // folder again.
        data.agent("chat");
        AgentStore::shared().refresh();
        AskPanel::setSchedule(timers.schedule());
        // One screen, 1440 × 900 with 875 of its height visible, so that placement does not depend
        // on the machine running the test.
        AskPanel::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}});
        // Counted last, so that lines() leaves out whatever the setup itself logged.
        logged = TestHome::logLines().size();
    }
    void TearDown() override { AskPanel::close(); }
    QStringList lines() const { return TestHome::logLines().mid(logged); }

    // Sends the question and waits (for events, not time) until the engine has answered with a run id.
    void ask(const QString& question)
    {
        AskPanel::show("PNG", QRectF(100, 400, 300, 200));
        AskPanel::state()->setQuestion(question);
        AskPanel::send();
        // Three things end the wait: the box has gone, the question has failed, or the run id has
        // come and polling has begun. A failed assertion leaves only this helper, which is why
        // tests check the state again afterwards.
        ASSERT_TRUE(QTest::qWaitFor([] { return !AskPanel::state() || AskPanel::state()->phase() != Phase::thinking || AskPanel::watching(); }, 20000));
    }
    // Polls until the run shows in the store with a final status.
    void pollUntilDone()
    {
        // At most 200 rounds, so a run that never finishes cannot keep the test here. The caller
        // checks the phase that was reached.
        for (int i = 0; i < 200 && AskPanel::state() && AskPanel::state()->phase() == Phase::thinking; ++i) {
            QSignalSpy runs(&AgentStore::shared(), &AgentStore::runsChanged);
            timers.advance(AskPanel::kPollMs);
            // The fake clock only fires the poll; the store's news needs a real event loop. The
            // wait gives it up to 200 ms, and a timeout does no harm because the next round polls
            // again.
            if (AskPanel::state()->phase() == Phase::thinking) runs.wait(200);
        }
    }
};

}  // namespace

TEST(AskPlacement, UnderLeftRightAndAbove)
{
    // In these coordinates y grows upwards, so "under" means a smaller y and a capture's top is y
    // + height. Each screen has its full frame and then its visible frame, and the second one's
    // visible frame begins at 50.
    const QList<AskPanel::Screen> screens{{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)},
                                          {QRectF(1440, 0, 1000, 800), QRectF(1440, 50, 1000, 750)}};
    struct Case {
        QRectF capture;
        QPointF anchor;
    } cases[] = {
        {{100, 400, 300, 200}, {100, 390}},    // 10 under the capture
        {{0, 400, 300, 200}, {8, 390}},        // left edge: 8 inside
        {{1300, 400, 100, 100}, {1012, 390}},  // right edge: at most max x − 428
        {{100, 100, 300, 200}, {100, 450}},    // 90 of room below: above, top + 150
        {{100, 100, 300, 700}, {100, 867}},    // ...but never past the visible top − 8
        {{1500, 150, 100, 100}, {1500, 400}},  // the second screen's visible frame: above
        {{5000, 5000, 10, 10}, {1012, 4990}},  // no screen touched: the main one's x limits
    };
    // Anchors worked through: the first has y = 400 − 10 = 390. The fourth has only 100 − 10 = 90
    // left below, so it goes to 100 + 200 + 150 = 450. The fifth would reach 950 and is held at
    // 875 − 8 = 867. On the second screen, 150 − 10 − 50 also leaves 90, which gives 150 + 100 +
    // 150 = 400.
    for (const Case& c : cases) EXPECT_EQ(AskPanel::place(c.capture, screens), c.anchor) << c.capture.x() << "," << c.capture.y();
}

TEST(AskTexts, WordsAndFailures)
{
    // A run of several spaces counts as one gap, so "a   b c  d" is four words.
    for (const auto& [q, n] : QList<std::pair<QString, int>>{{"what is  this", 3}, {"one", 1}, {"a   b c  d", 4}})
        EXPECT_EQ(AskPanel::words(q), n) << q.toStdString();
    EXPECT_EQ(AskPanel::cannotStart(), AppName::shown() + " couldn't start Chat. See the log in Settings → Troubleshooting.");
    EXPECT_EQ(AskView::placeholder(true), "Listening… (or type)");
    EXPECT_EQ(AskView::placeholder(false), "Ask about this…");
    // Speech is offered only when both arguments allow it: the flag alone does not help after a
    // failure, nor an answer without the flag.
    EXPECT_TRUE(AskView::offersSpeech(Phase::answered, true));
    EXPECT_FALSE(AskView::offersSpeech(Phase::failed, true));
    EXPECT_FALSE(AskView::offersSpeech(Phase::answered, false));
}

TEST_F(AskPanelTest, BlankQuestionsSendNothing)
{
    AskPanel::show("PNG", QRectF(100, 400, 300, 200));
    EXPECT_EQ(lines(), QStringList{"ask box open"});
    // Spaces and a line break count as blank, so sending leaves the box in its asking phase and
    // the engine is never called.
    AskPanel::state()->setQuestion("   \n ");
    AskPanel::send();
    EXPECT_EQ(AskPanel::state()->phase(), Phase::asking);
    EXPECT_TRUE(root.calls().isEmpty());
}

TEST_F(AskPanelTest, AskingThinkingAnswered)
{
    // The result has blanks around it and a line break at its end; the answer shown must come out
    // trimmed.
    root.script("run", QJsonObject{{"id", "20260310-090000"}, {"status", "done"}, {"result", "  A red square.\n"}});
    ask("  what is   this?  ");
    ASSERT_TRUE(AskPanel::state());
    // The scripted run is already done, yet the box still thinks: only a poll picks up the answer,
    // and the fake clock has not moved.
    EXPECT_EQ(AskPanel::state()->phase(), Phase::thinking);
    EXPECT_EQ(AskPanel::state()->runID, "20260310-090000");
    // The log gets the number of words and not the question itself.
    EXPECT_EQ(lines().filter("ask:"), QStringList{"ask: 3 words"});
    // value(0) gives an empty list when there was no call, so the comparison fails instead of
    // reading past the end.
    const QStringList args = root.callArgs().value(0);
    // Blanks around the question are cut off, but the three spaces inside it reach the engine
    // unchanged.
    EXPECT_EQ(args.mid(0, 3), (QStringList{"run", "chat", "what is   this?"}));
    EXPECT_TRUE(args.contains("--image"));
    pollUntilDone();
    EXPECT_EQ(AskPanel::state()->phase(), Phase::answered);
    EXPECT_EQ(AskPanel::state()->answer(), "A red square.");
    EXPECT_FALSE(AskPanel::watching());
}

TEST_F(AskPanelTest, DiedWithoutErrorsAndNoRunId)
{
    // The run ends with no result and no error text, so the box has to supply its own sentence.
    root.script("run", QJsonObject{{"id", "20260310-090100"}, {"status", "died"}});
    ask("why?");
    pollUntilDone();
    ASSERT_TRUE(AskPanel::state());
    EXPECT_EQ(AskPanel::state()->phase(), Phase::failed);
    EXPECT_EQ(AskPanel::state()->answer(), "Chat stopped without an answer.");

    // The engine prints no run id: the box fails at once instead of thinking for ever.
    root.script("run", QJsonObject{{"folder", false}, {"stdout", ""}});
    // Opens a fresh box over the failed one. Here the helper's wait ends because the phase leaves
    // thinking, as there is no run to watch.
    ask("and now?");
    ASSERT_TRUE(AskPanel::state());
    EXPECT_EQ(AskPanel::state()->phase(), Phase::failed);
    EXPECT_EQ(AskPanel::state()->answer(), AskPanel::cannotStart());
}

TEST_F(AskPanelTest, ARunThatNeverEndsGivesUpAfterFiveMinutes)
{
    // The output names a run, so watching begins, but no folder is made for it and the store never
    // shows it. Only the time limit can end this.
    root.script("run", QJsonObject{{"folder", false}, {"stdout", "runs/20260310-090200\n"}});  // a run never seen
    ask("slow?");
    ASSERT_TRUE(AskPanel::watching());
    // One poll short of the limit the box must still be thinking. The next poll reaches the limit
    // and must both fail the question and stop the watching.
    timers.advance(AskPanel::kGiveUpMs - AskPanel::kPollMs);
    EXPECT_EQ(AskPanel::state()->phase(), Phase::thinking);
    timers.advance(AskPanel::kPollMs);
    EXPECT_EQ(AskPanel::state()->phase(), Phase::failed);
    EXPECT_EQ(AskPanel::state()->answer(), "Chat stopped without an answer.");
    EXPECT_FALSE(AskPanel::watching());
}

TEST_F(AskPanelTest, ALateAnswerForAReplacedBoxIsIgnored)
{
    root.script("run", QJsonObject{{"id", "20260310-090300"}, {"status", "done"}, {"result", "Old answer"}});
    AskPanel::show("PNG", QRectF(100, 400, 300, 200));
    // Used only until the next show(), which puts a new state in its place.
    AskState* old = AskPanel::state();
    old->setQuestion("first");
    AskPanel::send();
    AskPanel::show("PNG2", QRectF(100, 400, 300, 200));  // replaced before the engine answers
    // The engine's exit line proves that the late answer really came. Without this wait the checks
    // could pass simply because nothing had arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lines().filter("vesk run exit=").isEmpty(); }, 20000));
    // Time for several polls, in case the old run were still being watched. The new box must keep
    // asking and stay empty.
    timers.advance(AskPanel::kPollMs * 4);
    ASSERT_TRUE(AskPanel::state());
    EXPECT_EQ(AskPanel::state()->phase(), Phase::asking);
    EXPECT_TRUE(AskPanel::state()->answer().isEmpty());
    EXPECT_FALSE(AskPanel::watching());
}

TEST_F(AskPanelTest, RendersEachPhase)
{
    // A real picture that can be decoded, unlike the plain "PNG" bytes the other tests pass,
    // because the view is drawn here.
    QImage shot(320, 200, QImage::Format_RGB32);
    shot.fill(QColor(40, 90, 160));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");
    AskState state(png);
    // The view is built straight on a state, without the panel or the engine, and follows the
    // changes made to it below. Being declared after the state, it is destroyed before it.
    AskView view(state);
    Render::save(Render::grab(&view, {}, 2), "ask-asking");
    state.setQuestion("What does this error mean?");
    state.setPhase(Phase::thinking);
    Render::save(Render::grab(&view, {}, 2), "ask-thinking");
    state.runID = "20260310-090000";
    // Bold text and a list, so that the saved picture shows the Markdown laid out.
    state.setAnswer("It means the **disk is full**.\n\n- Free some space\n- Try again");
    state.setPhase(Phase::answered);
    Render::save(Render::grab(&view, {}, 2), "ask-answered");
    EXPECT_GT(view.sizeHint().height(), 100);
}

// The box keeps its width whatever it shows, wraps every word of the answer or the
// failure inside it, and grows with the text down to the answer's most.
TEST_F(AskPanelTest, TheBoxIsAlwaysItsWidthAndShowsEveryWordOfItsText)
{
    // Makes show() build the real view. The setting is static, so it is taken back at the end of
    // the test.
    AskPanel::setBoxMaker(AskView::maker());
    const QString sentence = "The dialog asks whether to keep the changes made to the document since it was last saved. ";
    struct Case {
        const char* what;
        Phase phase;
        QString answer;
    };
    // Ordered from short to long, because each box that shows its text whole is compared with the
    // height of the one before.
    const Case cases[] = {
        {"the failure", Phase::failed, AskPanel::cannotStart()},
        {"three sentences", Phase::answered, sentence + sentence + sentence},
        {"a long answer", Phase::answered, QString(sentence).repeated(30)},
    };
    int lastHeight = 0;
    for (const Case& c : cases) {
        AskPanel::show("PNG", QRectF(100, 400, 300, 200));
        AskState* state = AskPanel::state();
        ASSERT_TRUE(state);
        AskView* view = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<AskView*>(w); v && v->isVisible()) view = v;
        ASSERT_TRUE(view) << c.what;
        EXPECT_EQ(view->width(), int(AskPanel::kWidth)) << c.what << " asking";
        state->setQuestion("What is this?");
        state->setAnswer(c.answer);
        state->setPhase(c.phase);
        // The new text changes the layout through posted events, so they must run before anything
        // is measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(view->width(), int(AskPanel::kWidth)) << c.what;
        // The answer is laid out at the width it is shown at, and shown whole up to 300.
        const QScrollArea* scroll = view->answerScroll();
        const int shown = scroll->viewport()->width();
        EXPECT_EQ(view->answerView()->width(), shown - 6) << c.what;
        // The check above ties the text to its viewport; this one keeps the viewport itself from
        // being too narrow. It may lose no more than 24, 6 and the width of a scroll bar from the
        // box's width.
        EXPECT_GE(shown - 6, int(AskPanel::kWidth) - 24 - 6 - scroll->verticalScrollBar()->sizeHint().width()) << c.what;
        const int needed = view->answerView()->heightForWidth(view->answerView()->width());
        // Text that needs 300 or less must fit without scrolling. Anything longer gets a scroll
        // area of exactly 300, so the box stops growing there.
        if (needed <= 300) {
            EXPECT_GE(scroll->viewport()->height(), needed) << c.what;
            EXPECT_GT(view->height(), lastHeight) << c.what << ": the box grows with its text";
        } else {
            EXPECT_EQ(scroll->height(), 300) << c.what;
        }
        // The box must reach down to the end of the scroll area, or the last lines would be cut
        // off by the window's edge.
        EXPECT_GE(view->height(), scroll->geometry().bottom()) << c.what;
        lastHeight = view->height();
        AskPanel::close();
    }
    AskPanel::setBoxMaker({});
}

// On a desktop that cannot blend windows the rounded box is shaped to what it
// draws, as the dock is: its corners show what lies below, never black.
TEST_F(AskPanelTest, WhereNothingBlendsTheBoxIsShapedToItsRoundedCorners)
{
    FakeWorkspaces workspaces;
    // Set before the box is shown, so that it opens on a desktop that cannot blend.
    workspaces.blends = false;
    AskPanel::setBoxMaker(AskView::maker());
    AskPanel::show("PNG", QRectF(100, 400, 300, 200));
    AskView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<AskView*>(w); v && v->isVisible()) view = v;
    ASSERT_TRUE(view);
    const QRegion mask = view->mask();
    // An empty region is what a widget without a mask returns, so this tells "not shaped at all"
    // from a wrong shape.
    EXPECT_FALSE(mask.isEmpty());
    EXPECT_TRUE(mask.contains(view->rect().center()));
    // The last pixel inside is at width − 1 and height − 1; a point at the full width would lie
    // outside any mask and prove nothing.
    for (const QPoint corner : {QPoint(0, 0), QPoint(view->width() - 1, 0), QPoint(0, view->height() - 1),
                                QPoint(view->width() - 1, view->height() - 1)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    AskPanel::close();
    AskPanel::setBoxMaker({});
}

// Once sent, the question shows on at most two whole lines, the second cut with an
// ellipsis; a question of three lines was centred in two lines' height and both
// lines shown were cut through the middle.
TEST_F(AskPanelTest, TheSentQuestionShowsOnAtMostTwoWholeLines)
{
    AskPanel::setBoxMaker(AskView::maker());
    const QString longer = "Why is this region so dark and what should I change in the settings to make the "
                           "picture brighter next time, and would a second screen change anything at all?";
    for (const QString& question : {QStringLiteral("What is this?"), longer}) {
        AskPanel::show("PNG", QRectF(100, 400, 300, 200));
        AskView* view = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<AskView*>(w); v && v->isVisible()) view = v;
        ASSERT_TRUE(view);
        AskPanel::state()->setQuestion(question);
        // The phase is set by hand, so the sent question is shown without an engine run.
        AskPanel::state()->setPhase(Phase::thinking);
        QCoreApplication::processEvents();
        const QLabel* label = view->questionLabel();
        // The label's text holds its own line breaks, so splitting it gives the lines as they are
        // drawn.
        const QStringList shown = label->text().split('\n');
        const QFontMetrics metrics(label->font());
        // Room for every line at full line spacing means none is cut through. The widths are
        // checked next, so that no line runs past the side.
        EXPECT_GE(label->contentsRect().height(), int(shown.size()) * metrics.lineSpacing()) << label->text().toStdString();
        for (const QString& line : shown) EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
        if (question == longer) {
            ASSERT_EQ(shown.size(), 2) << label->text().toStdString();
            // The first line must be the question's own beginning, and only the second may end in
            // an ellipsis (U+2026). The short question must stay exactly as it was typed.
            EXPECT_TRUE(question.startsWith(shown[0])) << shown[0].toStdString();
            EXPECT_TRUE(shown[1].endsWith(QChar(0x2026))) << shown[1].toStdString();
        } else {
            EXPECT_EQ(shown, QStringList{question});
        }
        AskPanel::close();
    }
    AskPanel::setBoxMaker({});
}
