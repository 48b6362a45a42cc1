// Following the user: the monitor's clicks and keys cross steps off, the
// follow timer notices a new page and moved controls. The flow runs against
// the stand-in engine and doubles of the desktop, on the fake clock.
#include "GuideFlow.h"
#include "support/FakeInputMonitor.h"
#include "support/LogLines.h"

namespace {

constexpr quint32 kReturn = 0xff0d;

class GuideFollowing : public GuideFlow {
public:
    void SetUp() override
    {
        GuideFlow::SetUp();
        installWindows(true);
    }
    // An answer with three steps: click Save, type a name, press Enter.
    // The next answer, to the look that follows, has no steps and ends the guide.
    void showSteps(bool done = false, const QString& after = {})
    {
        root.script("warm", QJsonArray{QJsonObject{{"result", answer(steps({say("Click Save", 2), say("Type a name", 3),
                                                                             say("Press Enter")},
                                                                            done, after))},
                                                   {"session", "sess-1"}},
                                       QJsonObject{{"result", answer(steps({}, true))}, {"session", "sess-1"}}});
        open("name it");
        picture();
        settle(Phase::showing);
    }
    QList<bool> done() const
    {
        QList<bool> out;
        for (const GuideStep& s : Guide::state().steps()) out << s.done;
        return out;
    }
    bool waitDone(QList<bool> wanted)
    {
        return QTest::qWaitFor([&] { return done() == wanted; }, kWait);
    }
    void focusOn(const QString& node)
    {
        for (const QString& n : {save, name})
            tree.change(n, [&](FakeAccessibility::Node& x) {
                x.states = n == node ? (x.states | A::bit(A::stateFocused)) : (x.states & ~A::bit(A::stateFocused));
            });
    }

    FakeInputMonitor input;
};

}  // namespace

TEST_F(GuideFollowing, ClicksAndKeysCrossTheStepsOffThenItLooksAgain)
{
    showSteps();
    ASSERT_TRUE(GuideFollow::watching());
    input.click(QPoint(400, 400));  // nowhere near
    EXPECT_EQ(done(), (QList<bool>{false, false, false}));
    input.click(QPoint(160, 115));  // Save
    EXPECT_EQ(done(), (QList<bool>{true, false, false}));

    // A moment later the click's focus is noted: the name field.
    focusOn(name);
    timers.advance(GuideFollow::refocusMs);
    // Ctrl+C types nothing; an arrow key neither.
    input.hold(InputMonitor::control);
    input.type('c', "c");
    input.releaseAll();
    input.type(0xff51, "");
    input.type('a', "a");
    ASSERT_TRUE(waitDone({true, true, false}));
    // Ctrl+Return is a Return.
    input.hold(InputMonitor::control);
    input.type(kReturn, "\r");
    ASSERT_TRUE(waitDone({true, true, true}));
    EXPECT_FALSE(GuideFollow::watching());
    EXPECT_EQ(TestHome::logLines("guide: step"),
              (QStringList{"guide: step 1 done", "guide: step 2 done", "guide: step 3 done"}));

    // Not the last steps: a new look a second later.
    ASSERT_TRUE(QTest::qWaitFor([] { return WarmAgent::guide().isReady(); }, kWait));
    timers.advance(GuideFollow::nextLookMs - 1);
    EXPECT_EQ(Guide::state().phase(), Phase::showing);
    timers.advance(1);
    EXPECT_EQ(Guide::state().phase(), Phase::looking);
    picture();
    settle(Phase::done);
    EXPECT_EQ(requests().last(), "I did those steps. Goal: name it. What are the steps on the screen now?");
}

TEST_F(GuideFollowing, TheBubbleCrossesOffAndBackAndTheLastStepsEndTheGuide)
{
    showSteps(true);
    const QList<GuideStep> fresh = Guide::state().steps();
    struct Case {
        const char* name;
        QString after;
        QString say;
    };
    const Case cases[] = {{"no after", {}, "All done."}, {"after", "Now it is saved.", "Now it is saved."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer's steps again, as the flow shows them.
        GuideState& s = Guide::state();
        s.setSteps(fresh);
        s.setAfter(c.after);
        s.setSay("Thinking");
        s.setPhase(Phase::showing);
        Guide::watchForYou();
        events.clear();
        QFile::remove(TestHome::logPath());
        Guide::cross(2);
        Guide::cross(2);
        EXPECT_EQ(TestHome::logLines("guide: step 2"), (QStringList{"guide: step 2 done", "guide: step 2 not done"}));
        EXPECT_EQ(events, (QStringList{"rings", "bubble Thinking", "rings", "bubble Thinking"}));
        Guide::cross(1);
        Guide::cross(2);
        EXPECT_TRUE(GuideFollow::watching());
        Guide::cross(3);
        EXPECT_FALSE(GuideFollow::watching());
        EXPECT_EQ(s.phase(), Phase::done);
        EXPECT_EQ(s.say(), c.say);
        EXPECT_EQ(events.mid(events.size() - 2), (QStringList{"clear rings", "bubble " + c.say}));
        // Once done, a row does nothing.
        Guide::cross(1);
        EXPECT_EQ(done(), (QList<bool>{true, true, true}));
    }
}

TEST_F(GuideFollowing, ANewPageLooksAgainAtOnce)
{
    showSteps();
    timers.advance(GuideFollow::followMs);
    EXPECT_EQ(Guide::state().phase(), Phase::showing);  // the same title
    windows.windows[kPid].title = "Settings";
    ASSERT_TRUE(QTest::qWaitFor([] { return WarmAgent::guide().isReady(); }, kWait));
    timers.advance(GuideFollow::followMs);
    EXPECT_EQ(Guide::state().phase(), Phase::looking);
    EXPECT_EQ(TestHome::logLines("guide: the page"), QStringList{"guide: the page changed, looking again"});
    picture();
    settle(Phase::done);
    EXPECT_EQ(requests().last(), "The screen changed. Goal: name it. What are the steps on the screen now?");
}

TEST_F(GuideFollowing, AMovedControlTakesItsRingAlong)
{
    showSteps();
    // Two points off in all: not a move.
    tree.change(save, [](FakeAccessibility::Node& n) { n.frame = QRect(121, 101, 80, 30); });
    timers.advance(GuideFollow::followMs);
    QCoreApplication::processEvents();
    events.clear();
    tree.change(save, [](FakeAccessibility::Node& n) { n.frame = QRect(130, 300, 80, 30); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            timers.advance(GuideFollow::followMs);
            return Guide::state().steps()[0].target == QRectF(130, 300, 80, 30);
        },
        kWait));
    EXPECT_EQ(TestHome::logLines("guide: a control"), QStringList{"guide: a control moved, rings follow"});
    EXPECT_EQ(events.mid(0, 2), (QStringList{"rings", "bubble Thinking"}));
    // The click now counts where the control went.
    input.click(QPoint(160, 115));
    EXPECT_EQ(done(), (QList<bool>{false, false, false}));
    input.click(QPoint(160, 315));
    EXPECT_EQ(done(), (QList<bool>{true, false, false}));
}
