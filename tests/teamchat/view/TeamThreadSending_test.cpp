// The thread view with a message sent: the composer busy while the sent messages' run
// works and free once it is over, what the thread says of a message the engine never
// got or could not start for, and the header following a vacation set elsewhere.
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

TEST(TeamThread, TheComposerIsNoLongerBusyWhenTheWaitForTheSentMessagesRunIsOver)
{
    FakeClock clock(*Time::parseRunStamp("20260310-120000"));
    ClockTimers timers(clock);
    EngineRoot root;
    root.script("run", QJsonObject{{"folder", false}});  // the engine answers, but no run folder shows
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Morning", "done", "chat").result("Morning to you.");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    state.queue().setSchedule(timers.schedule());
    TeamThread thread(ChatID::mirel(), store, state);
    TeamComposer* composer = thread.composer();
    const QString working = Mirel::name() + " is working. Type ahead; it sends when done";
    const QString idle = "Message " + Mirel::name() + "…";

    state.setDraft(ChatID::mirel(), "Anything new?");
    composer->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.calls().size() == 1; }, 20000));
    ASSERT_TRUE(root.waitUntilDone());
    data.store();
    EXPECT_TRUE(composer->busy());
    EXPECT_EQ(composer->placeholder(), working);

    // Just short of ten seconds nothing has changed; at ten the chat is free,
    // with no change of the store or the window state to say so.
    timers.advance(9999);
    EXPECT_TRUE(composer->busy());
    timers.advance(1);
    EXPECT_FALSE(composer->busy());
    EXPECT_EQ(composer->placeholder(), idle);
    EXPECT_EQ(timers.pending(), 0);
    state.queue().setSchedule(Later::mainQueue());
}

TEST(TeamThread, TheNoteForAMessageTheEngineNeverGotNamesWhatToDo)
{
    EXPECT_EQ(TeamThread::notStartedText("Tromble", {}, "/opt/engine/bin/vesk"),
              "Tromble couldn't start its engine, so this message was not sent; it is back in the box below.\n\n"
              "The engine should be at /opt/engine/bin/vesk. Put it there (reinstall Tromble if it is gone), then send "
              "the message again.");
    EXPECT_EQ(TeamThread::notStartedText("Tromble", {"\u2022 Python 3: why.\n   how"}, "/e/bin/vesk"),
              "Tromble couldn't start its engine, so this message was not sent; it is back in the box below.\n\n"
              "\u2022 Python 3: why.\n   how");
}

// Without the engine program a message does not vanish: the thread says the engine
// could not start and how to set it up, the words go back into the box, and the
// chat is not left working. Once the engine is there, the next message goes out.
TEST(TeamThread, AMessageTheEngineCouldNotStartForIsKeptAndExplained)
{
    EngineRoot root;
    ASSERT_TRUE(QFile::remove(root.program()));
    ChatData data;
    data.agent("chat");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    TeamThread thread(ChatID::mirel(), store, state);
    thread.resize(700, 600);
    thread.show();
    TeamComposer* composer = thread.composer();

    state.setDraft(ChatID::mirel(), "Anything new?");
    composer->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.draft(ChatID::mirel()) == "Anything new?"; }, 20000));
    EXPECT_TRUE(thread.notStartedNote()->isVisible());
    const QString note = thread.notStartedNote()->text();
    EXPECT_TRUE(note.startsWith(AppName::shown() + " couldn't start its engine, so this message was not sent")) << note.toStdString();
    EXPECT_TRUE(note.contains(root.program()) || note.contains("Run the commands in a terminal")) << note.toStdString();
    // First what is missing, and what to do about it.
    EXPECT_TRUE(note.contains("\n\n" + AppName::shown() + "'s engine is missing: there is no " + root.program() + ". Install the engine there"))
        << note.toStdString() << TestHome::readLog().toStdString();
    EXPECT_FALSE(composer->busy());
    EXPECT_EQ(composer->placeholder(), "Message " + Mirel::name() + "…");
    EXPECT_TRUE(TestHome::readLog().contains("not sent: the engine could not start"));

    EngineRoot again(root.path());
    composer->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.calls().size() == 1 && !thread.notStartedNote()->isVisible(); }, 20000));
    EXPECT_TRUE(state.draft(ChatID::mirel()).isEmpty());
}

// The assistant with no agent folder the store can read (an engine root without
// agents/chat/persona.md): a run would land where nothing shows it, so nothing is
// started. The message stays in the thread, which says why no answer comes and
// what to do, and the chat is not left working.
TEST(TeamThread, AMessageToAnAssistantWithNoAgentFolderStaysInTheThread)
{
    EngineRoot root;
    ChatData data;
    AgentStore& store = data.store();
    ASSERT_FALSE(store.views().chatAgent());
    TeamChatState& state = TeamChat::state();
    TeamThread thread(ChatID::mirel(), store, state);
    thread.resize(700, 600);
    thread.show();
    TeamComposer* composer = thread.composer();

    state.setDraft(ChatID::mirel(), "hello");
    composer->submit();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.draft(ChatID::mirel()).isEmpty());
    ASSERT_EQ(state.queue().queued().value(ChatID::mirel()).size(), 1);
    EXPECT_EQ(state.queue().queued().value(ChatID::mirel()).first().text, "hello");
    QStringList bubbles;
    for (QueuedBubble* b : thread.findChildren<QueuedBubble*>())
        if (b->isVisibleTo(&thread)) bubbles << b->property("queuedText").toString();
    EXPECT_EQ(bubbles, QStringList{"hello"});
    EXPECT_TRUE(thread.notStartedNote()->isVisible());
    const QString note = thread.notStartedNote()->text();
    EXPECT_TRUE(note.startsWith(Mirel::name() + " cannot answer")) << note.toStdString();
    EXPECT_TRUE(note.contains(root.path() + "/agents/chat/persona.md")) << note.toStdString();
    EXPECT_TRUE(note.contains("your message waits here")) << note.toStdString();
    EXPECT_FALSE(composer->busy());
    EXPECT_EQ(composer->placeholder(), "Message " + Mirel::name() + "…");
    EXPECT_TRUE(root.calls().isEmpty());
    EXPECT_TRUE(TestHome::readLog().contains("team chat: mirel kept: no agent folder to answer it"));

    // Once the assistant's folder is there, the note goes and what waited can go out.
    root.addAgent("chat", "# Assistant\n\n> Yours.\n");
    store.refresh();
    ASSERT_TRUE(store.views().chatAgent());
    EXPECT_FALSE(thread.notStartedNote()->isVisible());
    state.queue().setQueued(ChatID::mirel(), {});
}

// A vacation set (and ended) as the status sheet does shows in the header at once,
// though the store's refresh publishes nothing for the marker it writes.
TEST(TeamThread, TheHeaderFollowsAVacationSetFromTheStatusSheet)
{
    ChatData data;
    data.mission("mission-news", {{"title", "News"}});
    AgentStore& store = data.store();
    TeamThread thread(ChatID::mission("mission-news"), store, TeamChat::state());
    const QString before = thread.subtitleLabel()->text();
    const auto agent = store.views().agentNamed("mission-news");
    ASSERT_TRUE(agent);
    const QDateTime until = Time::now().addDays(3);
    store.setVacation(*agent, until);
    const auto away = MissionState::away(*agent);
    ASSERT_TRUE(away);
    EXPECT_EQ(thread.subtitleLabel()->text(), MissionState::vacationLabel(*away));
    EXPECT_NE(thread.subtitleLabel()->text(), before);
    store.operations().setActive(*agent, true);
    EXPECT_EQ(thread.subtitleLabel()->text(), before);
}

// Once the engine has named the run of the message sent, the composer follows
// that run: done, and the chat is free at once, whatever the run's id says of the
// time (here nothing: an engine of one's own may name its runs as it likes).
TEST(TeamThread, TheComposerFollowsTheStateOfTheSentMessagesRun)
{
    FakeClock clock(*Time::parseRunStamp("20260310-120000"));
    ClockTimers timers(clock);
    EngineRoot root;
    root.script("run", QJsonObject{{"id", "reply-one"}, {"result", "Hello to you."}});
    ChatData data;
    data.agent("chat");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    state.queue().setSchedule(timers.schedule());
    TeamThread thread(ChatID::mirel(), store, state);
    TeamComposer* composer = thread.composer();

    state.setDraft(ChatID::mirel(), "Hello?");
    composer->submit();
    // The store may see the run's folder, and its end, before the engine has named
    // the run (its folders are watched): the composer is free once both are in. The
    // fake clock stands still, so the send's waiting time never frees it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<::Run> runs = store.runs().value("chat");
        return !runs.isEmpty() && runs.first().id == "reply-one" && runs.first().status == "done";
    }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !composer->busy(); }, 20000));
    EXPECT_EQ(composer->placeholder(), "Message " + Mirel::name() + "…");
    state.queue().setSchedule(Later::mainQueue());
}
