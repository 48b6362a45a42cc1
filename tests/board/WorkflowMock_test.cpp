// The practice workflow's script on the fake clock: the sample, ranking,
// picking, the run with its workers and pauses, the next milestone, asking,
// and starting over with timed work still pending.
#include "board/WorkflowContent.h"
#include "board/WorkflowMock.h"
#include "support/ClockTimers.h"
#include "support/QtPrinting.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each test builds one of these and drives it by moving the clock by hand, so delays take no real
// time. Members are built in the order written, and that order matters: the timers need the clock,
// and the model needs the schedule the timers hand out.
struct Practice {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    ClockTimers timers{clock};
    WorkflowMock flow{timers.schedule()};

    void after(qint64 ms) { timers.advance(ms); }
    // Looks the ticket up afresh on each call, because ranking, workers and starting over all
    // change the list. An unknown id throws, which fails the test at once instead of comparing
    // against an empty ticket.
    const MockTicket& ticket(qint64 id) const
    {
        for (const MockTicket& t : flow.tickets())
            if (t.id == id) return t;
        throw std::runtime_error("no such ticket");
    }
    // Keeps the list's order, so comparing the result checks the order of the tickets as well as
    // which ones are there.
    QList<qint64> ids(const QList<MockTicket>& list) const
    {
        QList<qint64> out;
        for (const MockTicket& t : list) out << t.id;
        return out;
    }
    // Gives each ticket as "id:state", for example "4:queued", so one comparison covers the whole
    // list.
    QStringList states() const
    {
        QStringList out;
        for (const MockTicket& t : flow.tickets()) out << QString::number(t.id) + ":" + t.state;
        return out;
    }
    // Ranks and starts with the default picks.
    void runToStart()
    {
        flow.setStep(1);
        flow.rank();
        after(1200);
        flow.start();
    }
};

}  // namespace

TEST(WorkflowMock, ANewModelHoldsTheSampleAtDraft)
{
    Practice p;
    EXPECT_EQ(p.flow.step(), 0);
    EXPECT_EQ(p.flow.milestone(), 1);
    // The counter holds the last id used, not the next one: from 100, the first tickets added
    // later get 101 and 102.
    EXPECT_EQ(p.flow.nextID(), 100);
    EXPECT_EQ(p.ids(p.flow.tickets()), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(p.flow.tickets(), WorkflowMock::sample());
    EXPECT_EQ(p.flow.repos(), (QStringList{"tromble", "vintrel", "adapters", "website"}));
    EXPECT_EQ(p.ticket(5).title, "Patrol: signed claude");
    for (const MockTicket& t : p.flow.tickets()) {
        EXPECT_EQ(t.state, "proposed");
        // The optional fields are tested for being set, so even a rank of 0 would count as a rank
        // here.
        EXPECT_FALSE(t.picked || t.rank || t.reason || t.answer || t.proof);
    }
    EXPECT_EQ(p.ids(p.flow.tickets("tromble")), (QList<qint64>{3, 4}));
    EXPECT_EQ(WorkflowContent::hint(p.flow), "The main session drafted 6 tickets from your talk.");
    EXPECT_EQ(WorkflowContent::action(p.flow), (WorkflowContent::Action{"Next: Rank", true}));

    // Equality and hashing take every field.
    MockTicket a = p.ticket(1), b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    b.proof = "mock-0000000";
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(WorkflowMock, RankingTakesItsTimeThenPicksTheFirstThree)
{
    Practice p;
    WorkflowContent::press(p.flow);  // "Next: Rank" changes only the step
    EXPECT_EQ(p.flow.step(), 1);
    EXPECT_EQ(p.flow.tickets(), WorkflowMock::sample());
    EXPECT_EQ(WorkflowContent::hint(p.flow), "Rank asks the main session to order them, with a reason each.");
    EXPECT_EQ(WorkflowContent::action(p.flow).text, "Rank");

    // The same call does different work at each step: here it starts the ranking, because the step
    // is now 1.
    WorkflowContent::press(p.flow);
    EXPECT_TRUE(p.flow.thinking());
    EXPECT_FALSE(WorkflowContent::action(p.flow).enabled);
    // One millisecond short of the 1200 that ranking takes, then the last one. The pair pins the
    // delay exactly and shows that ranks, reasons and picks arrive together at the end.
    p.after(1199);
    EXPECT_EQ(p.flow.tickets(), WorkflowMock::sample());  // nothing but thinking yet
    EXPECT_EQ(p.flow.step(), 1);
    p.after(1);
    EXPECT_FALSE(p.flow.thinking());
    EXPECT_EQ(p.flow.step(), 2);
    EXPECT_EQ(p.ids(p.flow.picked()), (QList<qint64>{1, 3, 5}));
    EXPECT_EQ(p.ticket(1).reason, "Unblocks the demo");
    // Ticket 4 gets the last of the six ranks, and within its repository it still follows ticket
    // 3.
    EXPECT_EQ(p.ticket(4).rank, 6);
    EXPECT_EQ(p.ids(p.flow.tickets("tromble")), (QList<qint64>{3, 4}));
    EXPECT_EQ(p.ids(p.flow.tickets("adapters")), (QList<qint64>{1, 2}));
    EXPECT_EQ(WorkflowContent::hint(p.flow), "3 picked. Tick or untick, or ask about one.");
    EXPECT_EQ(WorkflowContent::action(p.flow), (WorkflowContent::Action{"▶ Start 3", true}));

    // Toggling the three default picks unticks them all. The button then counts 0 and is disabled,
    // though the model itself accepts a start with no picks.
    for (qint64 id : {1, 3, 5}) p.flow.togglePicked(id);
    EXPECT_EQ(WorkflowContent::action(p.flow), (WorkflowContent::Action{"▶ Start 0", false}));
}

TEST(WorkflowMock, TheRunReachesReviewTwoSecondsAfterStart)
{
    Practice p;
    p.runToStart();
    EXPECT_EQ(p.flow.step(), 3);
    // Starting queues the picked tickets at once, while the workers look for them on a timer. That
    // is why "queued" can be seen here before any time passes.
    EXPECT_EQ(p.states(), (QStringList{"1:queued", "2:proposed", "3:queued", "4:proposed", "5:queued", "6:proposed"}));
    p.after(0);  // the workers take their tickets; "website" finds nothing and leaves the step alone
    EXPECT_EQ(p.states(), (QStringList{"1:doing", "2:proposed", "3:doing", "4:proposed", "5:doing", "6:proposed"}));
    EXPECT_EQ(p.flow.step(), 3);
    EXPECT_EQ(WorkflowContent::hint(p.flow), "Working: 0 done, 3 doing, 0 waiting.");
    EXPECT_EQ(WorkflowContent::action(p.flow).text, "■ Pause");
    // The work began at 0 ms, so 1999 is the last moment before the tickets finish at 2000. The
    // three run side by side, one per repository; one after another they would need 6000.
    p.after(1999);
    EXPECT_EQ(p.flow.step(), 3);
    p.after(1);
    EXPECT_EQ(p.flow.step(), 4);
    // Anchored at both ends, so the proof must be exactly "mock-" and seven lowercase hex digits.
    // A missing proof becomes an empty string below and fails the match.
    const QRegularExpression proof("^mock-[0-9a-f]{7}$");
    for (qint64 id : {1, 3, 5}) {
        EXPECT_EQ(p.ticket(id).state, "done");
        EXPECT_TRUE(proof.match(p.ticket(id).proof.value_or("")).hasMatch()) << p.ticket(id).proof.value_or("").toStdString();
    }
    EXPECT_EQ(WorkflowContent::hint(p.flow), "Milestone 1: 3 done. 3 stay proposed for next time.");
    EXPECT_EQ(WorkflowContent::action(p.flow).text, "Next milestone");
    // Workers with nothing left to take must stop rather than keep looking, or a timer would still
    // be waiting here.
    EXPECT_EQ(p.timers.pending(), 0);
}

TEST(WorkflowMock, StartingWithNothingPickedGoesStraightToReview)
{
    Practice p;
    // Goes to Pick without ranking, so no ticket has been ticked.
    p.flow.setStep(2);
    p.flow.start();
    EXPECT_EQ(p.flow.step(), 3);
    // The move to review comes from a worker's look at the queue, not from start() itself, so it
    // needs the timers to run once.
    p.after(0);
    EXPECT_EQ(p.flow.step(), 4);
}

TEST(WorkflowMock, APauseHoldsEachRepositorysNextTicket)
{
    Practice p;
    p.flow.setStep(1);
    p.flow.rank();
    p.after(1200);
    // Its repository now has tickets 3 and 4 queued. One worker serves both, in rank order, so 4
    // can't begin before 3 is done.
    p.flow.togglePicked(4);  // a second "tromble" ticket
    p.flow.start();
    p.after(0);
    // The pause comes while 1, 3 and 5 are in progress. It stops a worker from taking another
    // ticket but doesn't interrupt the one it has.
    p.flow.setPaused(true);
    EXPECT_EQ(WorkflowContent::action(p.flow).text, "▶ Resume");
    p.after(2000);  // the tickets in progress still finish
    EXPECT_EQ(p.states(), (QStringList{"1:done", "2:proposed", "3:done", "4:queued", "5:done", "6:proposed"}));
    p.after(5000);
    EXPECT_EQ(p.ticket(4).state, "queued");
    EXPECT_EQ(WorkflowContent::hint(p.flow), "Working: 3 done, 0 doing, 1 waiting.");
    EXPECT_EQ(p.flow.step(), 3);
    p.flow.setPaused(false);
    // A held worker checks again at short intervals, so 200 ms after resuming is enough for it to
    // take ticket 4.
    p.after(200);  // the held worker looks again
    EXPECT_EQ(p.ticket(4).state, "doing");
    p.after(2000);
    EXPECT_EQ(p.ticket(4).state, "done");
    EXPECT_EQ(p.flow.step(), 4);
}

TEST(WorkflowMock, TheNextMilestoneCarriesTheRestAndAddsTwoIdeas)
{
    Practice p;
    p.runToStart();
    // One advance covers both the pick-up at 0 ms and the two seconds of work, because timers set
    // along the way fire in the same advance if they fall due.
    p.after(2000);
    p.flow.nextMilestone();
    EXPECT_EQ(p.flow.milestone(), 2);
    EXPECT_EQ(p.flow.step(), 0);
    // The done tickets 1, 3 and 5 leave the list, the proposed ones keep their ids and order, and
    // the two new ideas go at the end.
    EXPECT_EQ(p.ids(p.flow.tickets()), (QList<qint64>{2, 4, 6, 101, 102}));
    EXPECT_EQ(p.ticket(101).title, "Pricing page");
    EXPECT_EQ(p.ticket(101).repo, "website");
    EXPECT_EQ(p.ticket(102).title, "Open-source it");
    EXPECT_EQ(p.ticket(102).repo, "vintrel");
    for (const MockTicket& t : p.flow.tickets()) {
        EXPECT_EQ(t.state, "proposed");
        EXPECT_FALSE(t.picked || t.rank || t.reason || t.answer);
    }
    EXPECT_EQ(p.ids(p.flow.tickets("website")), (QList<qint64>{6, 101}));

    p.flow.setStep(1);
    p.flow.rank();
    p.after(1200);
    EXPECT_EQ(p.ticket(2).rank, 4);
    EXPECT_EQ(p.ticket(6).rank, 5);
    // New ideas rank at their id plus 50, so 101 gives 151 and 102 gives 152, which puts them
    // behind the planned tickets.
    EXPECT_EQ(p.ticket(101).rank, 151);
    EXPECT_EQ(p.ticket(102).rank, 152);
    EXPECT_EQ(p.ticket(102).reason, "New idea: not ranked against the plan yet");
    // Ranking doesn't tick the first three of whatever is left: the lowest rank here is 4, and
    // nothing is picked.
    EXPECT_TRUE(p.flow.picked().isEmpty());
    EXPECT_EQ(p.ids(p.flow.tickets("website")), (QList<qint64>{6, 101}));

    // Ids go on after starting over.
    p.flow.reset();
    EXPECT_EQ(p.flow.tickets(), WorkflowMock::sample());
    p.flow.nextMilestone();
    // Nothing was done since starting over, so all six sample tickets carry over and mid(6) leaves
    // the new ones. They get 103 and 104 because reset() doesn't wind the counter back.
    EXPECT_EQ(p.ids(p.flow.tickets()).mid(6), (QList<qint64>{103, 104}));
}

TEST(WorkflowMock, BothTrombleTicketsDoneLeaveNoTrombleSection)
{
    Practice p;
    p.runToStart();
    p.flow.togglePicked(4);
    // Picked after start: not queued, so tick it first and start again.
    p.after(2000);
    p.flow.setStep(2);
    p.flow.start();
    p.after(0);
    // Ticket 3 must not be queued a second time: its repository's one worker would take it first,
    // and 4 would not be done after these two seconds.
    p.after(2000);
    ASSERT_EQ(p.ticket(4).state, "done");
    p.flow.nextMilestone();
    // The list of repositories follows the tickets that remain. "tromble" normally comes first,
    // but its tickets 3 and 4 are both gone.
    EXPECT_EQ(p.flow.repos().first(), "vintrel");
    EXPECT_FALSE(p.flow.repos().contains("tromble"));
}

TEST(WorkflowMock, AnAnswerComesASecondLater)
{
    Practice p;
    QSignalSpy changes(&p.flow, &WorkflowMock::changed);
    // An id that isn't on the list is ignored altogether: no thinking state and no change signal.
    p.flow.ask(99, "Why?");
    EXPECT_FALSE(p.flow.thinking());
    EXPECT_EQ(changes.count(), 0);

    p.flow.ask(3, "  Is it big? ");
    EXPECT_TRUE(p.flow.thinking());
    p.after(999);
    EXPECT_FALSE(p.ticket(3).answer);
    p.after(1);
    // The question is quoted as typed, with its outer spaces.
    EXPECT_EQ(p.ticket(3).answer, "You asked: “  Is it big? ”. My take: keep it in this milestone if the demo needs it; otherwise the next one.");
    EXPECT_FALSE(p.flow.thinking());
    // An empty question is answered too, and its answer replaces the earlier one.
    p.flow.ask(3, "");
    p.after(1000);
    EXPECT_TRUE(p.ticket(3).answer->startsWith("You asked: “”. My take"));
}

TEST(WorkflowMock, StartingOverLeavesPendingWorkRunningOnTheFreshList)
{
    Practice p;
    p.flow.setAsking(3);
    p.flow.setQuestion("kept");
    p.runToStart();
    p.after(0);
    // Replaces the tickets while three workers are busy and their timers still pending. The ticket
    // being asked about and the typed question are not part of what starts over.
    p.flow.reset();
    EXPECT_EQ(p.flow.step(), 0);
    EXPECT_EQ(p.flow.milestone(), 1);
    EXPECT_EQ(p.flow.asking(), 3);
    EXPECT_EQ(p.flow.question(), "kept");
    // The workers busy before finish the fresh tickets with the same ids, and leave the step alone.
    p.after(2000);
    EXPECT_EQ(p.states(), (QStringList{"1:done", "2:proposed", "3:done", "4:proposed", "5:done", "6:proposed"}));
    // The end of a run moves to review only when the run is still the current step, so late
    // workers can't pull a fresh start forward.
    EXPECT_EQ(p.flow.step(), 0);

    // A ranking still pending ranks the fresh sample and moves to Pick.
    p.flow.setStep(1);
    p.flow.rank();
    // Goes back to step 0 with the ranking timer still set. When that fires, it sets step 2
    // whatever the step is by then.
    p.flow.reset();
    p.after(1200);
    EXPECT_EQ(p.flow.step(), 2);
    EXPECT_EQ(p.ids(p.flow.picked()), (QList<qint64>{1, 3, 5}));
}
