// The thread view: its window of lines, placeholder and group style as plain
// functions; on real run folders offscreen, "Show earlier messages", rows kept
// across refreshes and reactions, the first frame's rows only those in view, rows
// made as they scroll into reach, scrolling to the newest line, the published
// width, the intro, queued messages and a drop that attaches; drawn light and dark.
#include "app/AppName.h"
#include "app/Appearance.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "support/ClockTimers.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/FakeUserAccount.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/thread/Threads.h"
#include "teamchat/view/BubbleLabel.h"
#include "teamchat/view/QueuedBubble.h"
#include "teamchat/view/TeamComposer.h"
#include "teamchat/view/TeamLineView.h"
#include "teamchat/view/TeamThread.h"
#include "teamchat/view/TheirsBubble.h"
#include "teamchat/view/TypingDots.h"
#include "teamchat/view/TypingLabel.h"
#include "ui/LinkButton.h"
#include "ui/ThinkingDotsClock.h"
#include "agents/MissionState.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TeamLine message(int i)
{
    ::Run run;
    run.id = QString::number(i);
    run.setDir("/runs/" + run.id);
    return TeamLine::mine(run);
}

TeamLine day(int i)
{
    return TeamLine::day(QDateTime(QDate(2026, 3, 1).addDays(i), QTime(9, 0)));
}

QStringList ids(const QList<TeamLine>& lines)
{
    QStringList out;
    for (const TeamLine& line : lines) out << line.id();
    return out;
}

// A day separator, then `count - 1` messages.
QList<TeamLine> opened(int count)
{
    QList<TeamLine> lines{day(0)};
    for (int i = 1; i < count; ++i) lines << message(i);
    return lines;
}

}  // namespace

TEST(TeamThread, WindowOfLines)
{
    const QList<TeamLine> forty = opened(40);
    EXPECT_EQ(TeamThread::window(forty, 40), forty);

    // 41 lines opening with a day: the day is put in front of the 40 newest.
    const QList<TeamLine> fortyOne = opened(41);
    EXPECT_EQ(TeamThread::window(fortyOne, 40), fortyOne);
    EXPECT_EQ(TeamThread::window(fortyOne, 80), fortyOne);

    // A window whose first line is a day: exactly n lines.
    QList<TeamLine> dayFirst = opened(10);
    dayFirst << day(1);
    for (int i = 100; i < 139; ++i) dayFirst << message(i);
    EXPECT_EQ(TeamThread::window(dayFirst, 40).size(), 40);
    EXPECT_EQ(TeamThread::window(dayFirst, 40).first().id(), day(1).id());

    // No day before the window: exactly n lines, without a date.
    QList<TeamLine> plain;
    for (int i = 0; i < 50; ++i) plain << message(i);
    EXPECT_EQ(ids(TeamThread::window(plain, 40)), ids(plain.mid(10)));

    // More than 120 lines, two presses: the 120 newest under the nearest day.
    QList<TeamLine> long_ = opened(60);
    long_ << day(2);
    for (int i = 200; i < 300; ++i) long_ << message(i);
    ASSERT_EQ(long_.size(), 161);
    const QList<TeamLine> shown = TeamThread::window(long_, 120);
    EXPECT_EQ(shown.size(), 121);
    EXPECT_EQ(shown.first().id(), day(0).id());
    EXPECT_EQ(ids(shown.mid(1)), ids(long_.mid(41)));
    EXPECT_EQ(TeamThread::window(long_, 160).size(), 161);
    EXPECT_TRUE(TeamThread::window({}, 40).isEmpty());
}

TEST(TeamThread, PlaceholderGroupStyleAndTypingText)
{
    TeamWho mission{"Radar", {}, "3 agents", false, Agent{"mission-r", {}, {}, {}, Mission{}}, std::nullopt};
    TeamWho loner{"Loner", {}, "1 agent", false, Agent{"loner", {}, "Helps.", {}, std::nullopt}, std::nullopt};
    TeamWho meeting{"Roadmap", {}, "5 members", true, std::nullopt, Conversation{"m1", {}}};
    TeamWho assistant{Mirel::name(), TeamAvatar::mirel(), "", false, Agent{"chat", {}, {}, {}, std::nullopt}, std::nullopt};
    TeamWho pending{"Direct message", {}, "", true, std::nullopt, std::nullopt};

    const struct {
        TeamWho who;
        bool busy;
        ChatID chat;
        bool fresh;
        QString text;
    } cases[]{
        {assistant, true, ChatID::mirel(), true, Mirel::name() + " is working. Type ahead; it sends when done"},
        {assistant, false, ChatID::mirel(), true, "New chat with " + Mirel::name() + "…"},
        {assistant, false, ChatID::mirel(), false, "Message " + Mirel::name() + "…"},
        {meeting, true, ChatID::meeting("m1"), false, "Roadmap is working. Type ahead; it sends when done"},
        {meeting, false, ChatID::meeting("m1"), false, "Reply to the meeting…"},
        {mission, false, ChatID::mission("mission-r"), true, "Message Radar…"},
        {pending, false, ChatID::dm("x"), false, "Message Direct message…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamThread::placeholder(c.who, c.busy, c.chat, c.fresh), c.text) << c.text.toStdString();

    EXPECT_TRUE(TeamThread::isGroup(mission));
    EXPECT_TRUE(TeamThread::isGroup(meeting));
    EXPECT_FALSE(TeamThread::isGroup(loner));
    EXPECT_FALSE(TeamThread::isGroup(assistant));
    EXPECT_FALSE(TeamThread::isGroup(pending));
    EXPECT_EQ(TeamThread::typingText(mission), "working on Radar");
    EXPECT_EQ(TeamThread::typingText(loner), "working");
    EXPECT_EQ(TeamThread::typingText(pending), "working");
    EXPECT_EQ(TeamThread::introText(loner), "Helps.");
    EXPECT_EQ(TeamThread::introText(pending), "");

    EXPECT_FALSE(TeamThread::widthMoved(700, 703));
    EXPECT_FALSE(TeamThread::widthMoved(700, 696));
    EXPECT_TRUE(TeamThread::widthMoved(700, 705));
    EXPECT_TRUE(TeamThread::widthMoved(700, 695));

    using S = TeamThread::Scroll;
    const TeamThread::Watched base{"them-a", {"working"}, std::nullopt, 0};
    EXPECT_EQ(TeamThread::scrollFor(base, base), S::none);
    EXPECT_EQ(TeamThread::scrollFor(base, {"them-b", {"working"}, std::nullopt, 0}), S::animated);
    EXPECT_EQ(TeamThread::scrollFor(base, {"them-a", {"done"}, std::nullopt, 0}), S::animated);
    EXPECT_EQ(TeamThread::scrollFor(base, {"them-a", {"working"}, 0, 0}), S::animated);
    EXPECT_EQ(TeamThread::scrollFor(base, {"them-a", {"working"}, std::nullopt, 341}), S::atOnceTwice);
}

TEST(TeamThread, ShowsEarlierKeepsRowsAndScrollsToTheNewest)
{
    FakeUserAccount ann("Ann Lee");
    Defaults::shared().setText("clock.style", "24");
    ChatData data;
    data.agent("chat");
    for (int i = 0; i < 22; ++i)
        data.chatRun("chat", QString("20260310-09%1").arg(i, 2, 10, QChar('0')) + "00", QString("Question %1").arg(i))
            .result(QString("Answer %1").arg(i));
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    TeamThread thread(ChatID::mirel(), store, state);
    thread.resize(700, 500);
    thread.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thread));

    const int all = int(Threads::thread(ChatID::mirel(), store).size());
    ASSERT_GT(all, 41);  // a day, then 22 conversations of a message and its reply
    EXPECT_EQ(thread.shown().size(), 41);  // the 40 newest under their day
    EXPECT_TRUE(thread.earlier()->isVisibleTo(&thread));
    EXPECT_TRUE(thread.atBottom());
    EXPECT_EQ(thread.titleLabel()->text(), Mirel::name());
    EXPECT_EQ(thread.composer()->placeholder(), "Message " + Mirel::name() + "…");

    // Rows are kept by line id: a reaction or a refresh keeps the same widgets and the selection.
    TeamLineView* last = thread.rows().last();
    ASSERT_TRUE(last->theirs());
    last->theirs()->plainLabel()->setSelection(0, 6);
    TeamReactions::toggle("👍", last->line().run, false, false, store, state);
    EXPECT_EQ(thread.rows().last(), last);
    EXPECT_EQ(last->theirs()->plainLabel()->selectedText(), "Answer");
    EXPECT_EQ(last->theirs()->line().reactions, QStringList{"👍"});

    QTest::mouseClick(thread.earlier(), Qt::LeftButton);
    EXPECT_EQ(state.queue().shown().value(ChatID::mirel()), 80);
    EXPECT_FALSE(thread.earlier()->isVisibleTo(&thread));
    EXPECT_EQ(thread.shown().size(), all);
    EXPECT_EQ(thread.rows().last(), last);

    // The user scrolls up; a new reply brings the view back to the newest line.
    QScrollBar* bar = thread.scrollArea()->verticalScrollBar();
    bar->setValue(0);
    const int before = thread.scrolls();
    data.chatRun("chat", "20260310-100000", "One more").result("Here it is.");
    data.store();
    EXPECT_GT(thread.scrolls(), before);
    EXPECT_TRUE(thread.atBottom());

    // A run turning from working to done scrolls too, without a new line.
    auto working = data.chatRun("chat", "20260310-101000", "Busy?", "working");
    data.store();
    EXPECT_TRUE(thread.typing()->isVisibleTo(&thread));
    EXPECT_EQ(thread.composer()->placeholder(), Mirel::name() + " is working. Type ahead; it sends when done");
    bar->setValue(0);
    const int duringWork = thread.scrolls();
    working.status("done").result("Done now.");
    data.store();
    EXPECT_GT(thread.scrolls(), duringWork);
    EXPECT_TRUE(thread.atBottom());

    // The profile pane opening: at once, and again a moment later.
    const int beforeInset = thread.scrolls();
    state.look().setChatInset(TeamChatState::profileInset);
    EXPECT_EQ(thread.scrolls(), beforeInset + 1);
    EXPECT_TRUE(thread.rescroll().isActive());
    EXPECT_EQ(thread.rescroll().interval(), 80);
    QMetaObject::invokeMethod(&thread.rescroll(), "timeout");
    EXPECT_EQ(thread.scrolls(), beforeInset + 2);
    state.look().setChatInset(0);

    // Queued messages show after the lines, in order.
    state.queue().setQueued(ChatID::mirel(), {{"first", std::nullopt}, {"second", std::nullopt}});
    ASSERT_EQ(thread.queuedBubbles().size(), 2);
    state.queue().setQueued(ChatID::mirel(), {});
    EXPECT_TRUE(thread.queuedBubbles().isEmpty());

    // The thread's width is published only on moves of more than 4 points.
    const double width = state.look().threadWidth();
    thread.resize(thread.width() + 3, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(state.look().threadWidth(), width);
    thread.resize(thread.width() + 5, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(state.look().threadWidth(), thread.scrollArea()->viewport()->width());

    // A picture dropped on the thread becomes the composer's attachment.
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(data.path() + "/a.png"));
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(data.path() + "/a.png")});
    EXPECT_TRUE(thread.drop(&dropped));
    ASSERT_TRUE(state.attachment().has_value());
    EXPECT_EQ(state.attachment()->name, "a.png");
    EXPECT_TRUE(thread.composer()->chip()->isVisibleTo(thread.composer()));
    QMimeData nothing;
    EXPECT_FALSE(thread.drop(&nothing));
    state.setAttachment(std::nullopt);
}

// A run at work: the header's and the reply's marks step from the one clock, each
// step drawn straight on screen; the widgets under them (the bubble, the header)
// are not painted again, and the window shows what a whole repaint would.
TEST(TeamThread, AWorkingRunsMarksStepWithoutPaintingWhatLiesUnderThem)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(10, 10), Qt::LocalTime));
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-101000", "Busy?", "working");
    AgentStore& store = data.store();
    TeamThread thread(ChatID::mirel(), store, TeamChat::state());
    thread.resize(700, 500);
    thread.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thread));
    QList<TypingDots*> marks;
    for (TypingDots* d : thread.findChildren<TypingDots*>())
        if (d->isVisible()) marks << d;
    ASSERT_EQ(marks.size(), 2);  // the header's and the reply's
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    // Paints of any widget a mark lies on.
    struct Under : QObject {
        QList<TypingDots*> marks;
        int paints = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType())
                for (TypingDots* d : marks)
                    if (static_cast<QWidget*>(o)->isAncestorOf(d)) ++paints;
            return false;
        }
    } under;
    under.marks = marks;
    qApp->installEventFilter(&under);
    QList<int> onScreen;
    for (TypingDots* d : marks) onScreen << d->framesOnScreen();
    for (int step = 1; step <= 4; ++step) {
        clock.set(clock.now().addMSecs(ThinkingDotsClock::kStepMs));
        ThinkingDotsClock::shared().step();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        for (qsizetype i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i]->framesOnScreen(), onScreen[i] + step) << i;
    }
    qApp->removeEventFilter(&under);
    EXPECT_EQ(under.paints, 0);
    const QImage shown = thread.screen()->grabWindow(thread.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, thread.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(TeamThread, EmptyThreadShowsTheIntroAndTheProfileButtonTogglesThePane)
{
    ChatData data;
    data.agent("chat");
    data.mission("mission-quiet", QJsonObject{{"title", "Quiet"}, {"brief", "Reads the news every morning."}});
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    TeamThread thread(ChatID::mission("mission-quiet"), store, state);
    Render::grab(&thread, QSize(700, 500));
    EXPECT_TRUE(thread.intro()->isVisibleTo(&thread));
    EXPECT_FALSE(thread.earlier()->isVisibleTo(&thread));
    EXPECT_TRUE(thread.rows().isEmpty());
    EXPECT_TRUE(thread.group());
    const QList<QLabel*> labels = thread.intro()->findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels) texts << label->text();
    EXPECT_TRUE(texts.contains("Reads the news every morning."));
    EXPECT_TRUE(texts.contains("Works in the background, so you can close this window."));
    EXPECT_EQ(thread.subtitleLabel()->text(), "1 agent");

    QTest::mouseClick(thread.profileButton(), Qt::LeftButton);
    EXPECT_EQ(state.pane(), TeamChatState::Pane::profile);
    QTest::mouseClick(thread.profileButton(), Qt::LeftButton);
    EXPECT_EQ(state.pane(), TeamChatState::Pane::thread);
}

// A mission of 300 runs opens with the rows that fill the view and makes the older
// ones of its window as they scroll into reach, keeping in view what the user saw.
TEST(TeamThread, ALongThreadIsMadeAsItScrolls)
{
    ChatData data;
    data.mission("mission-x", QJsonObject{{"title", "News"}});
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0), Qt::LocalTime);
    for (int i = 0; i < 300; ++i) {
        const QString id = first.addSecs(i * 60).toString("yyyyMMdd-HHmmss");
        if (i % 3) data.run("mission-x", id, "What happened?").kind("chat").status("done").result("Nothing much.").seen();
        else data.run("mission-x", id).report("pull").result("## Today\n\nNothing much happened.\n").seen();
    }
    AgentStore& store = data.store();
    TeamThread thread(ChatID::mission("mission-x"), store, TeamChat::state());
    thread.resize(700, 500);
    thread.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thread));
    QCoreApplication::processEvents();

    const QList<TeamLine> shown = thread.shown();
    ASSERT_GE(shown.size(), 40);
    QScrollBar* bar = thread.scrollArea()->verticalScrollBar();
    EXPECT_TRUE(thread.atBottom());
    EXPECT_GT(bar->maximum(), 0);  // the view is full
    // Only the newest lines have rows, and no other row widget exists.
    EXPECT_GE(thread.made(), TeamThread::batch);
    EXPECT_LT(thread.made(), shown.size());
    EXPECT_EQ(thread.rows().size(), thread.made());
    EXPECT_EQ(thread.findChildren<TeamLineView*>().size(), thread.made());
    EXPECT_EQ(thread.rows().last()->line().id(), shown.last().id());
    EXPECT_EQ(thread.rows().first()->line().id(), shown[shown.size() - thread.made()].id());

    // Scrolled to the top, older rows are made above and what was in view stays in view.
    int rounds = 0;
    while (thread.made() < shown.size() && rounds++ < 10) {
        const int made = thread.made();
        const int fromBottom = bar->maximum();
        bar->setValue(0);
        EXPECT_GT(thread.made(), made);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() != fromBottom; }, 5000));
        EXPECT_EQ(bar->maximum() - bar->value(), fromBottom);
        EXPECT_FALSE(thread.atBottom());
    }
    EXPECT_EQ(thread.made(), shown.size());
    EXPECT_EQ(thread.findChildren<TeamLineView*>().size(), shown.size());
    EXPECT_TRUE(thread.earlier()->isVisibleTo(&thread));

    // A new reply keeps the rows of the lines still shown and brings the view back to the newest line.
    QHash<QString, TeamLineView*> before;
    for (TeamLineView* row : thread.rows()) before.insert(row->line().id(), row);
    data.run("mission-x", first.addSecs(300 * 60).toString("yyyyMMdd-HHmmss"), "And now?").kind("chat").status("done").result("Still quiet.");
    data.store();
    qsizetype kept = 0;
    for (const TeamLine& line : thread.shown()) {
        ASSERT_TRUE(thread.row(line.id()));
        if (!before.contains(line.id())) continue;
        EXPECT_EQ(thread.row(line.id()), before.value(line.id()));
        ++kept;
    }
    EXPECT_GT(kept, 30);
    EXPECT_LT(kept, thread.shown().size());
    EXPECT_EQ(thread.made(), thread.shown().size());
    EXPECT_TRUE(thread.atBottom());
}

// A thread opens with the newest rows that fill its view, each laid out at the width it
// is shown at; the rest of a batch follows the first frame, the view stays at the newest
// line and the rows stay in the thread's order.
TEST(TeamThread, ItsFirstFrameMakesOnlyTheRowsInView)
{
    ChatData data;
    data.mission("mission-x", QJsonObject{{"title", "News"}});
    const QString report = "## Today\n\n" + QString("A paragraph of the day's news that wraps over several lines. ").repeated(12) + "\n";
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0), Qt::LocalTime);
    for (int i = 0; i < 60; ++i)
        data.run("mission-x", first.addSecs(i * 60).toString("yyyyMMdd-HHmmss")).report("pull").result(report).seen();
    AgentStore& store = data.store();
    TeamThread thread(ChatID::mission("mission-x"), store, TeamChat::state());
    EXPECT_EQ(thread.made(), 0);  // nothing for a thread no one sees
    thread.resize(700, 500);
    thread.show();

    // Before the first frame: rows reaching past the view's top, no more.
    const int made = thread.made();
    EXPECT_GE(made, 1);
    EXPECT_LT(made, TeamThread::batch);
    int height = 0;
    for (const TeamLineView* row : thread.rows()) height += row->height();
    EXPECT_GT(height, thread.scrollArea()->viewport()->height());
    const int width = thread.scrollArea()->widget()->width() - 32;
    for (const TeamLineView* row : thread.rows()) EXPECT_EQ(row->width(), width);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thread));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread.made() == TeamThread::batch; }, 5000));
    const QList<TeamLine> shown = thread.shown();
    QStringList rows, newest;
    for (const TeamLineView* row : thread.rows()) rows << row->line().id();
    for (const TeamLine& line : shown.mid(shown.size() - TeamThread::batch)) newest << line.id();
    EXPECT_EQ(rows, newest);
    EXPECT_EQ(thread.findChildren<TeamLineView*>().size(), TeamThread::batch);
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.atBottom() && thread.scrollArea()->verticalScrollBar()->maximum() > 0; }, 5000));
    for (const TeamLineView* row : thread.rows()) EXPECT_EQ(row->width(), thread.scrollArea()->widget()->width() - 32);
}

TEST(TeamThread, StaysPinnedToTheNewestLineWhenItsContentGrowsOrShrinks)
{
    ChatData data;
    data.agent("chat");
    const QString longAnswer = QString("A long answer that wraps over several lines when the thread is narrow. ").repeated(4);
    for (int i = 0; i < 12; ++i)
        data.chatRun("chat", QString("20260310-09%1").arg(i, 2, 10, QChar('0')) + "00", QString("Question %1").arg(i))
            .result(longAnswer);
    AgentStore& store = data.store();
    TeamThread thread(ChatID::mirel(), store, TeamChat::state());
    thread.resize(800, 500);
    thread.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thread));
    QScrollBar* bar = thread.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(thread.atBottom());  // opens at its end

    // Narrower, every reply wraps over more lines: still at the end; wider again, too.
    for (const int width : {380, 800}) {
        const int before = bar->maximum();
        thread.resize(width, 500);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() != before; }, 5000)) << width;
        EXPECT_TRUE(thread.atBottom()) << width;
    }
}
