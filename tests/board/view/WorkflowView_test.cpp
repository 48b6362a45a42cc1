// The practice view drawn offscreen over a model on the fake clock: the chips,
// sections and footer per step, the rows' marks, ranks, reasons and the
// question box, Return for the step's button, and renders at Draft and Run.
#include "app/Appearance.h"
#include "board/WorkflowMock.h"
#include "board/view/WorkflowSection.h"
#include "board/view/WorkflowView.h"
#include "support/ClockTimers.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The order of the members matters: the timers use the clock, the flow takes its schedule from the
// timers, and the view draws the flow. They are destroyed in reverse, so the view goes before the
// model it refers to.
struct PracticeView {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    ClockTimers timers{clock};
    WorkflowMock flow{timers.schedule()};
    WorkflowView view{flow};

    PracticeView() { Render::grab(&view, {1100, 560}); }
    // The section is used without a check, so the repo must be one that the view shows.
    WorkflowRow* row(const QString& repo, qint64 id) const { return view.section(repo)->row(id); }
    // Goes through the real button, and Qt ignores click() on a disabled one: a press has no
    // effect while the step does not allow it.
    void press() { view.actionButton()->click(); }
};

}  // namespace

TEST(WorkflowView, DraftShowsTheSampleAndMovesOnToRank)
{
    PracticeView p;
    EXPECT_EQ(p.view.chipTexts(), (QStringList{"1 Draft", "2 Rank", "3 Pick", "4 Run", "5 Review"}));
    // Chips and steps count from 0 while their labels count from 1, so 0 is "1 Draft" and 4 is "5
    // Review".
    EXPECT_EQ(p.view.highlightedChip(), 0);
    EXPECT_EQ(p.view.milestoneText(), "Milestone 1");
    EXPECT_EQ(p.view.sections(), (QStringList{"tromble", "vintrel", "adapters", "website"}));
    EXPECT_EQ(p.view.footerText(), "The main session drafted 6 tickets from your talk.");
    EXPECT_EQ(p.view.actionButton()->text(), "Next: Rank");
    WorkflowRow* first = p.row("adapters", 1);
    EXPECT_EQ(first->markKind(), "pick");
    EXPECT_FALSE(first->pickButton()->isEnabled());
    EXPECT_EQ(first->pickButton()->toolTip(), "You pick in step 3");
    // isHidden reads the widget's own flag. isVisible would also depend on whether the parents are
    // on the screen.
    EXPECT_TRUE(first->askLink()->isHidden());
    EXPECT_EQ(first->texts(), (QStringList{"PiDog server", "Fixed commands and sensor reads on the Pi", "2h"}));

    // The palette belongs to the whole application, and the loop ends on the dark one. The light
    // one is set again afterwards so that the rest does not run in dark.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(Appearance::palette(dark));
        // A model of its own for the picture, on the same fake schedule, so p.flow is still at
        // Draft for the Return below.
        WorkflowMock fresh(p.timers.schedule());
        WorkflowView view(fresh);
        Render::save(Render::grab(&view, {1100, 560}), QStringLiteral("workflow-draft-") + (dark ? "dark" : "light"));
    }
    QApplication::setPalette(Appearance::palette(false));

    // Return presses the step's button.
    QTest::keyClick(&p.view, Qt::Key_Return);
    EXPECT_EQ(p.flow.step(), 1);
    EXPECT_EQ(p.view.highlightedChip(), 1);
    EXPECT_EQ(p.view.footerText(), "Rank asks the main session to order them, with a reason each.");
    EXPECT_EQ(p.view.actionButton()->text(), "Rank");
    // Moving on to Rank changes no ticket; the order and the reasons come with the ranking itself.
    EXPECT_EQ(p.flow.tickets(), WorkflowMock::sample());
}

TEST(WorkflowView, RankPickAskAndRun)
{
    PracticeView p;
    p.flow.setStep(1);
    p.press();
    EXPECT_TRUE(p.view.spinning());
    EXPECT_EQ(p.view.footerText(), "The main session is thinking…");
    EXPECT_FALSE(p.view.actionButton()->isEnabled());
    // Moves the fake clock by 1200 ms without real waiting. The thinking state has to be checked
    // before this, since the answer arrives within the step.
    p.timers.advance(1200);
    EXPECT_FALSE(p.view.spinning());
    WorkflowRow* first = p.row("adapters", 1);
    // Ranking adds two texts to the three of Draft: the rank in front, and the reason in quotes
    // before the estimate.
    EXPECT_EQ(first->texts(), (QStringList{"1", "PiDog server", "Fixed commands and sensor reads on the Pi", "“Unblocks the demo”", "2h"}));
    EXPECT_EQ(first->pickButton()->property("symbol").toString(), "largecircle.fill.circle");
    EXPECT_EQ(p.row("adapters", 2)->pickButton()->property("symbol").toString(), "circle");
    EXPECT_TRUE(first->pickButton()->isEnabled());
    EXPECT_EQ(first->pickButton()->toolTip(), "Tick to bring it into this milestone");
    // The three are adapters 1, tromble 3 and vintrel 5, the same ones that are unticked further
    // down.
    EXPECT_EQ(p.view.footerText(), "3 picked. Tick or untick, or ask about one.");
    EXPECT_EQ(p.view.actionButton()->text(), "▶ Start 3");

    // Asking: the box opens under the ticket, Return asks, the answer comes a second later.
    WorkflowRow* talk = p.row("tromble", 3);
    EXPECT_FALSE(talk->askLink()->isHidden());
    talk->askLink()->click();
    EXPECT_FALSE(talk->questionBox()->isHidden());
    // The field is still empty, and an empty question cannot be asked.
    EXPECT_FALSE(talk->askButton()->isEnabled());
    QTest::keyClicks(talk->questionField(), "Is it big?");
    EXPECT_TRUE(talk->askButton()->isEnabled());
    // Copied before Return, so the comparison with the model does not depend on what the field
    // holds once the box has closed.
    const QString typed = talk->questionField()->text();
    QTest::keyClick(talk->questionField(), Qt::Key_Return);
    EXPECT_EQ(p.flow.step(), 2);  // Return in the box asks; it does not start the run
    EXPECT_TRUE(talk->questionBox()->isHidden());
    EXPECT_EQ(p.flow.question(), typed);
    EXPECT_TRUE(p.view.spinning());
    p.timers.advance(1000);
    EXPECT_TRUE(talk->texts().contains("You asked: “Is it big?”. My take: keep it in this milestone if the demo needs it; otherwise the next one."));

    // Unticking all three disables the start.
    for (auto [repo, id] : {std::pair{"adapters", 1}, {"tromble", 3}, {"vintrel", 5}}) p.row(repo, id)->pickButton()->click();
    EXPECT_EQ(p.view.actionButton()->text(), "▶ Start 0");
    EXPECT_FALSE(p.view.actionButton()->isEnabled());
    // Ticks the same three again; otherwise the start button would stay disabled and the press
    // below would do nothing.
    for (auto [repo, id] : {std::pair{"adapters", 1}, {"tromble", 3}, {"vintrel", 5}}) p.row(repo, id)->pickButton()->click();

    p.press();
    // Runs what is due now without moving the time, so the work has begun but none is finished: 0
    // done, 3 doing, 0 waiting.
    p.timers.advance(0);
    EXPECT_EQ(p.view.footerText(), "Working: 0 done, 3 doing, 0 waiting.");
    EXPECT_EQ(first->markKind(), "spinner");
    // Ticket 2 was not picked, so the run leaves its mark alone.
    EXPECT_EQ(p.row("adapters", 2)->markKind(), "pick");
    EXPECT_EQ(p.view.actionButton()->text(), "■ Pause");
    p.press();
    EXPECT_EQ(p.view.actionButton()->text(), "▶ Resume");
    // Resumes the run. Left paused, it would not be under way when the clock moves on below.
    p.press();
    Render::save(Render::grab(&p.view, {1100, 560}), "workflow-run");
    p.timers.advance(2000);
    Render::save(Render::grab(&p.view, {1100, 560}), "workflow-review");
    EXPECT_EQ(p.view.highlightedChip(), 4);
    EXPECT_EQ(first->markKind(), "check");
    EXPECT_TRUE(first->titleStruck());
    // The six drafted tickets split into the 3 that were picked and done and the 3 that were not.
    EXPECT_EQ(p.view.footerText(), "Milestone 1: 3 done. 3 stay proposed for next time.");
    EXPECT_EQ(p.view.actionButton()->text(), "Next milestone");

    p.press();
    EXPECT_EQ(p.view.milestoneText(), "Milestone 2");
    EXPECT_EQ(p.view.highlightedChip(), 0);
    EXPECT_EQ(p.view.sections(), (QStringList{"tromble", "vintrel", "adapters", "website"}));
    p.flow.setStep(1);
    p.press();
    p.timers.advance(1200);
    // Ranks past 49 are not shown; the new-idea reason is.
    EXPECT_EQ(p.view.section("website")->row(101)->texts(),
              (QStringList{"Pricing page", "Free core, paid packs", "“New idea: not ranked against the plan yet”", "2h"}));

    p.view.startOver()->click();
    EXPECT_EQ(p.view.milestoneText(), "Milestone 1");
    EXPECT_EQ(p.view.highlightedChip(), 0);
}

TEST(WorkflowView, AnOpenQuestionBoxOutlivesItsStep)
{
    PracticeView p;
    p.flow.setStep(1);
    p.flow.rank();
    p.timers.advance(1200);
    // The pointer is held through the start and the starting over, so this test also relies on the
    // view keeping its row objects.
    WorkflowRow* talk = p.row("tromble", 3);
    talk->askLink()->click();
    QTest::keyClicks(talk->questionField(), "later");
    // Starts the run while the box is open with a question typed but not asked.
    p.press();  // start
    p.timers.advance(0);
    EXPECT_FALSE(talk->questionBox()->isHidden());
    EXPECT_EQ(talk->questionField()->text(), "later");
    p.view.startOver()->click();
    // The same object and not a new row for the same ticket, which is how the open box survives
    // the reset.
    EXPECT_EQ(p.row("tromble", 3), talk);
    EXPECT_FALSE(talk->questionBox()->isHidden());
    talk->askButton()->click();
    EXPECT_TRUE(talk->questionBox()->isHidden());
}
