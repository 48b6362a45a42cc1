// Sending against the stand-in engine: the argument list of every kind of chat,
// the 12-hour rule, picture and context files, the `to` marker, refused
// messages kept in the composer, when a chat is busy, and the queue of messages
// typed while it is.
#include "app/SetupGate.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/sending/Contexts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChat.h"
#include "teamchat/sending/TeamChatSend.h"
#include "teamchat/TeamChatState.h"

#include <QTest>
#include <gtest/gtest.h>

using TeamChatSend::SendResult;

namespace {

// The stamp must parse, because the optional is dereferenced unchecked. The invalid "notastamp"
// used below goes into a run's id and does not pass through here.
QDateTime at(const QString& stamp) { return *Time::parseRunStamp(stamp); }

struct Sending {
    Sending()
    {
        // Two different models make the argument lists show which setting was used: "sonnet" for
        // the assistant's own chat, "opus" for missions and direct chats, even a direct chat with
        // the assistant.
        Defaults::shared().setText("model.chat", "sonnet");
        Defaults::shared().setText("model.agents", "opus");
        data.agent("chat");
    }
    // The body runs before the members are destroyed, so calls still under way end while the
    // engine's folder, the data and the state exist.
    ~Sending() { EXPECT_TRUE(root.waitUntilDone()); }
    // Waits for the engine's n-th call and gives its arguments.
    QStringList call(int n)
    {
        // The engine is started asynchronously, so the wait keeps events running. `n` counts from
        // 1 while the lists count from 0. On a timeout the expectation fails and value() gives an
        // empty result instead of reading past the end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return root.calls().size() >= n; }, 20000)) << "call " << n;
        return root.callArgs().value(n - 1);
    }
    // Does not wait: call(n) has to come first, or the text may still be empty.
    QString contextOf(int n) { return root.calls().value(n - 1).value("context").toString(); }
    SendResult send(const QString& text, const ChatID& chat, const std::optional<TeamChatAttachment>& a = std::nullopt)
    {
        // The draft is filled as if typed in the composer, so a test can tell a message that was
        // taken (draft emptied) from a refused one (draft kept).
        state.setDraft(chat, text);
        return TeamChatSend::send(text, chat, a, data.store(), state, true);
    }

    // Declared first, so the time is fixed before the engine, data and state are built, and stays
    // fixed until they are gone.
    FakeClock clock{at("20260310-120000")};
    EngineRoot root;
    ChatData data;
    TeamChatState state;
};

}  // namespace

TEST(TeamChatSend, ContinuingFollowsOnlyARecentFinishedRunWithASessionOnTheSameChannel)
{
    ChatData data;
    data.agent("chat");
    // Each run differs from a followable one in the point its case is about: still working,
    // another channel, no session, or an id that is no date.
    const auto mac = data.chatRun("chat", "20260310-090000", "a", "done", "chat").sessionID("s1").read();
    const auto working = data.chatRun("chat", "20260310-100000", "b", "working").sessionID("s2").resume("s1").read();
    const auto phone = data.chatRun("chat", "20260310-080000", "c", "done", "phone").sessionID("s3").read();
    const auto noSession = data.chatRun("chat", "20260310-070000", "d").read();
    const auto noDate = data.chatRun("chat", "notastamp", "e").sessionID("s4").read();
    ASSERT_TRUE(mac && working && phone && noSession && noDate);
    const QString Mac = "Mac";

    // An empty `channel` accepts a run from any channel. An empty `want` means there is nothing to
    // follow, so a new run would be started.
    struct Case {
        const char* name;
        std::optional<Conversation> conversation;
        std::optional<QString> channel;
        QDateTime now;
        std::optional<QString> want;
    };
    // The limit itself is excluded. The run of 09:00 is followed at 20:59, 11 h 59 min later, but
    // not at 21:00. Apart from these two cases the runs are at most an hour and a half old, so age
    // does not decide them.
    const QList<Case> cases{
        {"no conversation", std::nullopt, Mac, at("20260310-100000"), std::nullopt},
        {"another channel", Conversation{"c", {*phone}}, Mac, at("20260310-090000"), std::nullopt},
        {"any channel for a mission", Conversation{"c", {*phone}}, std::nullopt, at("20260310-090000"), phone->id},
        {"no runs", Conversation{"c", {}}, Mac, at("20260310-090000"), std::nullopt},
        {"11 h 59 min", Conversation{"c", {*mac}}, Mac, at("20260310-205900"), mac->id},
        {"exactly 12 h", Conversation{"c", {*mac}}, Mac, at("20260310-210000"), std::nullopt},
        {"a working run is skipped", Conversation{"c", {*mac, *working}}, Mac, at("20260310-103000"), mac->id},
        {"no session", Conversation{"c", {*noSession}}, Mac, at("20260310-073000"), std::nullopt},
        {"no date", Conversation{"c", {*noDate}}, Mac, at("20260310-073000"), std::nullopt},
    };
    for (const Case& c : cases) {
        // continuing() takes no time argument, so each case gets its own clock for one pass of the
        // loop.
        FakeClock clock(c.now);
        const auto run = TeamChatSend::continuing(c.conversation, c.channel);
        EXPECT_EQ(run ? std::optional(run->id) : std::nullopt, c.want) << c.name;
    }
}

TEST(TeamChatSend, AssistantChatStartsOrFollowsAndAFreshConversationIsAskedForOnce)
{
    Sending f;
    // Without a run folder the store never shows a reply, so only the ten seconds after sending
    // keep the chat busy. That is why the clock moves 11 seconds between messages.
    f.root.script("run", QJsonObject{{"folder", false}});
    f.root.script("follow", QJsonObject{{"folder", false}});
    // No conversation yet.
    EXPECT_EQ(f.send("hi", ChatID::mirel()).outcome, SendResult::Outcome::sent);
    EXPECT_EQ(f.call(1), (QStringList{"run", "chat", "hi", "--model", "sonnet"}));
    EXPECT_EQ(f.state.drafts().value(ChatID::mirel()), QString());
    // The busy rule counts its ten seconds from this time.
    EXPECT_EQ(f.state.queue().sentAt().value(ChatID::mirel()), f.clock.now());

    // A finished conversation from the Mac, two hours old: followed.
    f.data.chatRun("chat", "20260310-100000", "earlier", "done", "chat").sessionID("s1").result("Sure.");
    f.data.store();
    f.clock.advance(11);  // no longer busy with the first message
    f.send("again", ChatID::mirel());
    EXPECT_EQ(f.call(2), (QStringList{"follow", "20260310-100000", "again", "--model", "sonnet"}));

    // A new conversation asked for: a run, whatever could be followed; then follows again.
    f.clock.advance(11);
    // The run of 10:00 could still be followed, so only this flag can cause the new run. Sending
    // clears it, which limits it to one message.
    f.state.setFreshMirel(true);
    f.send("new topic", ChatID::mirel());
    EXPECT_EQ(f.call(3), (QStringList{"run", "chat", "new topic", "--model", "sonnet"}));
    EXPECT_FALSE(f.state.freshMirel());
}

// The first message starts a run with the mission's context. The second follows that run, and its
// @scout swaps in the member's context and leaves a `to` file in the new run's folder. The lead is
// passed as --person both times, but --kind only when a run starts.
TEST(TeamChatSend, MissionMessagesCarryTheLeadTheContextAndTheAddressedSeat)
{
    Sending f;
    f.data.person("ann", DataFolder::personObject("ann", "Ann"));
    f.data.mission("mission-m", QJsonObject{{"title", "News"}, {"lead", "ann"},
                                            {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    AgentStore& store = f.data.store();
    const Agent mission = *store.views().agentNamed("mission-m");
    // The expected texts come from the same functions the sender can use, so the test checks which
    // context is chosen and how the file is joined to it, not the wording.
    const QString missionText = Contexts::missionContext(mission, store);
    const QString scoutText = Contexts::memberContext("scout", mission, store);
    const TeamChatAttachment notes{"notes.txt", std::nullopt, QString("body")};

    // A new conversation with a text file attached.
    f.root.script("run", QJsonObject{{"id", "20260310-120000"}, {"status", "done"}, {"session", "s1"}});
    // The scripted answer is done and has a session; without both, the next message could not
    // follow this run.
    f.send("status?", ChatID::mission("mission-m"), notes);
    EXPECT_EQ(EngineRoot::shape(f.call(1)), (QStringList{"run", "mission-m", "status?", "--person", "ann", "--model", "opus",
                                             "--kind", "chat", "--context", "CONTEXT"}));
    EXPECT_EQ(f.contextOf(1), missionText + "\n\n---\n\nThe user attached the file notes.txt:\n\nbody");
    EXPECT_FALSE(QFileInfo::exists(f.data.runsDir("mission-m") + "/20260310-120000/to"));  // nobody addressed

    // Continuing it, addressed to a member, with a picture and a file: --image before --context.
    // The first run must have ended, or a loaded machine can show it still working.
    ASSERT_TRUE(f.root.waitUntilDone());
    f.data.store();
    // A minute is well past the ten busy seconds and brings the clock to 12:01:00, matching the id
    // of the next scripted run.
    f.clock.advance(60);
    f.root.script("follow", QJsonObject{{"id", "20260310-120100"}});
    const TeamChatAttachment both{"shot.png", QByteArray("PNG"), QString("text")};
    EXPECT_TRUE(f.send("@scout look at this", ChatID::mission("mission-m"), both).sent());
    EXPECT_EQ(EngineRoot::shape(f.call(2)), (QStringList{"follow", "20260310-120000", "@scout look at this", "--person", "ann",
                                             "--model", "opus", "--image", "IMAGE", "--context", "CONTEXT"}));
    EXPECT_EQ(f.contextOf(2), scoutText + "\n\n---\n\nThe user attached the file shot.png:\n\ntext");
    const QString to = f.data.runsDir("mission-m") + "/20260310-120100/to";
    // call(2) returns once the engine has been called, which can be before the marker is written,
    // so the file needs a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(to); }, 20000));
    EXPECT_EQ(Files::contents(to).value(), QByteArray("scout\n"));
    EXPECT_EQ(f.state.attachment(), std::nullopt);
}

TEST(TeamChatSend, DirectChatsFollowTheirSessionOrKeepTheMessageWithANotice)
{
    Sending f;
    f.root.script("follow", QJsonObject{{"folder", false}});
    // A direct chat with the assistant, and one whose first run never got a session.
    f.data.dmRun("chat", "20260310-090000", "mirel", "Hi").sessionID("s1").result("Hello");
    f.data.person("bo", DataFolder::personObject("bo", "Bo"));
    f.data.dmRun("person-bo", "20260310-091000", "person:bo", "Hi Bo", "died");
    f.data.store();

    f.send("how are you?", ChatID::dm("20260310-090000"));
    EXPECT_EQ(f.call(1), (QStringList{"follow", "20260310-090000", "how are you?", "--model", "opus"}));

    struct Refused {
        ChatID chat;
        const char* why;
    };
    // None of these reaches the engine: the count at the end of the test is still 1, from the
    // message above.
    for (const Refused& r : {Refused{ChatID::dm("20260310-091000"), "no session"}, Refused{ChatID::dm("gone"), "no chat"},
                             Refused{ChatID::meeting("gone"), "no meeting"}, Refused{ChatID::mission("gone"), "no mission"}}) {
        const SendResult result = f.send("still there?", r.chat);
        EXPECT_EQ(result.outcome, SendResult::Outcome::refused) << r.why;
        EXPECT_FALSE(result.notice.isEmpty()) << r.why;
        EXPECT_EQ(f.state.drafts().value(r.chat), "still there?") << r.why;
        EXPECT_FALSE(f.state.queue().sentAt().contains(r.chat)) << r.why;  // a refused message makes nothing busy
    }
    // Setup incomplete: nothing goes out, even to a chat that could take it.
    SetupGate::install([] { return false; });
    // The first message's ten seconds are over, so the busy rule plays no part and the refusal
    // comes from the gate.
    f.clock.advance(11);
    EXPECT_EQ(f.send("later", ChatID::dm("20260310-090000")).outcome, SendResult::Outcome::refused);
    // The gate is set through a static function and outlives this fixture, so an empty one is put
    // back for the tests that follow.
    SetupGate::install({});
    QCoreApplication::processEvents();
    EXPECT_EQ(f.root.calls().size(), 1);
}

// Waiting messages are joined until a second attachment turns up. "second" has none and "third"
// has a.txt, so they go out as one message; "fourth" has b.txt and needs a message of its own.
TEST(TeamChatSend, MessagesTypedWhileBusyWaitAndGoOutPerAttachmentOnceTheChatIsFree)
{
    Sending f;
    // The first message gets no reply run, so the chat stays busy for its 10 s.
    f.root.script("run", QJsonArray{QJsonObject{{"folder", false}}, QJsonObject{{"id", "20260310-120011"}}});
    f.root.script("follow", QJsonObject{{"id", "20260310-120022"}});
    f.send("first", ChatID::mirel());
    f.call(1);
    // Busy for 10 s with no reply: the next messages wait, and the composer empties.
    const TeamChatAttachment one{"a.txt", std::nullopt, QString("A")};
    const TeamChatAttachment two{"b.txt", std::nullopt, QString("B")};
    EXPECT_EQ(f.send("second", ChatID::mirel()).outcome, SendResult::Outcome::queued);
    EXPECT_EQ(f.send("third", ChatID::mirel(), one).outcome, SendResult::Outcome::queued);
    EXPECT_EQ(f.send("fourth", ChatID::mirel(), two).outcome, SendResult::Outcome::queued);
    EXPECT_EQ(f.state.drafts().value(ChatID::mirel()), QString());
    EXPECT_EQ(f.state.queue().queued().value(ChatID::mirel()).size(), 3);

    f.clock.advance(11);
    // windowMade() gives a reference to a flag shared beyond this test, hence the reset at the
    // end.
    TeamChat::windowMade() = false;
    TeamChatSend::flush(f.data.store(), f.state);  // the window was never made: nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(f.root.calls().size(), 1);

    TeamChat::windowMade() = true;
    TeamChatSend::flush(f.data.store(), f.state);
    // A new run, not a follow: the first message left no run folder, so there is no conversation
    // to continue.
    EXPECT_EQ(EngineRoot::shape(f.call(2)), (QStringList{"run", "chat", "second\n\nthird", "--model", "sonnet", "--context", "CONTEXT"}));
    EXPECT_EQ(f.contextOf(2), "The user attached the file a.txt:\n\nA");
    // The sent ones leave the queue once their run has started; the one with another file waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.state.queue().queued().value(ChatID::mirel()).size() == 1; }, 20000));
    f.clock.advance(11);
    TeamChatSend::flush(f.data.store(), f.state);
    // Now run 20260310-120011 exists and can be followed.
    EXPECT_EQ(EngineRoot::shape(f.call(3)), (QStringList{"follow", "20260310-120011", "fourth", "--model", "sonnet", "--context", "CONTEXT"}));
    EXPECT_EQ(f.contextOf(3), "The user attached the file b.txt:\n\nB");
    // The whole map must be empty, so a chat's entry has to go when its last message leaves, not
    // stay behind with an empty list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.state.queue().queued().isEmpty(); }, 20000));
    TeamChat::windowMade() = false;
}

// No engine here: the sending time and the runs are set by hand, and busy() is asked at chosen
// moments.
TEST(TeamChatSend, WorkingChatsAndBusyWithinTenSecondsOfSending)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260301-080000", "Earlier").result("Done");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    EXPECT_FALSE(TeamChatSend::busy(ChatID::mirel(), store, state));

    state.queue().setSentAt(ChatID::mirel(), clock.now());
    clock.advance(9);
    EXPECT_TRUE(TeamChatSend::busy(ChatID::mirel(), store, state));  // no run for it yet
    state.setFreshMirel(true);
    // Still only nine seconds after sending, but a new conversation asked for frees the chat at
    // once.
    EXPECT_FALSE(TeamChatSend::busy(ChatID::mirel(), store, state));
    state.setFreshMirel(false);
    clock.advance(1);
    EXPECT_FALSE(TeamChatSend::busy(ChatID::mirel(), store, state));  // ten seconds: given up

    // The run for the message appears, still working: busy until it ends.
    clock.set(QDateTime(QDate(2026, 3, 1), QTime(9, 1)));
    state.queue().setSentAt(ChatID::mirel(), clock.now());
    // The stamp is the very second of sending, and the run still counts as the reply to that
    // message.
    const auto reply = data.chatRun("chat", "20260301-090100", "Now", "working");
    data.store();
    EXPECT_TRUE(TeamChatSend::busy(ChatID::mirel(), store, state));
    EXPECT_TRUE(Summaries::summaries(store).first().working);
    EXPECT_EQ(Summaries::summaries(store).first().preview, "Now");
    DataFolder::RunFolder(reply).status("done");
    // The index is made to forget the folder so that the next store() picks up the changed status.
    store.runIndex().drop(reply.dir());
    data.store();
    // The clock has not moved since sending, so the ten seconds alone would still say busy. The
    // finished reply is what ends it.
    EXPECT_FALSE(TeamChatSend::busy(ChatID::mirel(), store, state));
}

// Nothing is recorded as sent to this chat here; the working status of its last turn is enough to
// make it busy. An id that matches no chat counts as free.
TEST(TeamChatSend, BusyDirectChatWhileItsLastTurnWorks)
{
    ChatData data;
    data.agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.dmRun("person-ann", "20260304-080000", "person:ann", "Hi", "working");
    AgentStore& store = data.store();
    EXPECT_TRUE(TeamChatSend::busy(ChatID::dm("20260304-080000"), store, TeamChat::state()));
    EXPECT_TRUE(DirectChats::directChat("20260304-080000", store)->working());
    EXPECT_FALSE(TeamChatSend::busy(ChatID::dm("nothing"), store, TeamChat::state()));
}
