// The owner's Business account: the connection, the lines kept per chat, the
// 20 seconds of quiet before a draft, the draft's engine run and its delivery.
#include "BridgedChat.h"

#include <gtest/gtest.h>

namespace {

// The envelope of a getUpdates answer, so a test can hand updates straight to dispatch() without a
// poll over HTTP.
QJsonObject updates(const QJsonArray& list) { return QJsonObject{{"ok", true}, {"result", list}}; }

// A chat whose settings already name the connection bc1, with polling on, so business messages
// count from the first one.
struct Business : BridgedChat {
    Business() : BridgedChat(R"({"token":"1:a","owner":111,"chat":111,"business":"bc1"})")
    {
        // The run's id is taken from the printed path: its last part, 20260302-091500, is the key
        // the tests look for in waiting().
        root.script("run", QJsonObject{{"folder", false}, {"stdout", "agents/chat/runs/20260302-091500\n"}});
        // Switched on last, once the base class has scripted the Bot API's answers and the engine
        // has its reply.
        on();
    }
    // A message in a business chat; `from` 111 is the owner.
    void message(qint64 chat, const QJsonObject& from, const QJsonObject& fields, const QString& connection = "bc1")
    {
        // The three keys below are inserted over a copy of the fields, so a chat or sender among
        // the fields would be replaced.
        QJsonObject m = fields;
        m.insert("business_connection_id", connection);
        m.insert("chat", QJsonObject{{"id", chat}, {"type", "private"}});
        m.insert("from", from);
        // The ids rise by one from 1, as each Telegram update is numbered higher than the last.
        // The direct dispatch() lets a test read the kept lines as soon as this returns.
        bot.bridge().dispatch(updates({QJsonObject{{"update_id", ++update}, {"business_message", m}}}));
    }
    void fromBea(qint64 chat, const QString& text) { message(chat, QJsonObject{{"id", 333}, {"first_name", "Bea"}}, {{"text", text}}); }
    qint64 update = 0;
};

// The id is what marks the owner, as it equals the owner in the settings. The line kept reads
// "You: ok", not "Ana: ok".
const QJsonObject owner{{"id", 111}, {"first_name", "Ana"}};

}  // namespace

TEST(TelegramBusiness, TheOwnersConnectionIsSavedAndConfirmedAStrangersLogged)
{
    BridgedChat c;
    c.on();
    const auto connection = [&](qint64 user, const QJsonValue& enabled, qint64 update) {
        QJsonObject o{{"id", "bc9"}, {"user", QJsonObject{{"id", user}}}};
        if (!enabled.isUndefined()) o.insert("is_enabled", enabled);
        c.bot.bridge().dispatch(updates({QJsonObject{{"update_id", update}, {"business_connection", o}}}));
    };
    // Without a connection, business messages are dropped.
    const QJsonObject m{{"business_connection_id", "bc9"}, {"chat", QJsonObject{{"id", 901}}},
                        {"from", QJsonObject{{"id", 333}, {"first_name", "Bea"}}}, {"text", "hi"}};
    // Lines are kept within dispatch() itself, so an empty list straight after it means the
    // message was dropped and not merely late.
    c.bot.bridge().dispatch(updates({QJsonObject{{"update_id", 0}, {"business_message", m}}}));
    EXPECT_TRUE(c.bot.bridge().business().recent(901).isEmpty());

    connection(111, true, 1);
    // The confirmation travels over HTTP to the fake API, so it has to be waited for; the settings
    // are compared after that.
    ASSERT_TRUE(c.postedAtLeast(1));
    EXPECT_EQ(c.posts().last().value("text").toString(),
              "Connected to your Telegram account. When someone writes to you in the chats you picked, I'll send you a "
              "draft reply here, for you to send yourself. I never send as you. Their messages go to your Claude to "
              "write the draft.");
    // Both the file and the bridge's own state must hold the new id: the file is what the next
    // load() reads.
    EXPECT_EQ(c.stored().value("business"), QJsonValue("bc9"));
    EXPECT_EQ(c.bot.bridge().businessID(), std::optional<QString>("bc9"));

    // A stranger's connection arrives while bc9 is in use. It must neither replace the saved id
    // nor cause a post, so the second post awaited below is the disconnection.
    connection(222, true, 2);
    connection(111, "yes", 3);  // not the Boolean true: a disconnection
    ASSERT_TRUE(c.postedAtLeast(2));
    EXPECT_EQ(c.posts().last().value("text").toString(),
              "Disconnected from your Telegram account. I won't see those chats any more.");
    // Disconnecting removes the key from the settings instead of leaving an empty value behind.
    EXPECT_FALSE(c.stored().contains("business"));
    EXPECT_EQ(c.bot.bridge().businessID(), std::nullopt);
    EXPECT_EQ(TestHome::logLines("telegram: ignored a business"), QStringList{"telegram: ignored a business connection from 222"});
    EXPECT_EQ(TestHome::logLines("telegram: connected"), QStringList{"telegram: connected to your account"});
    EXPECT_EQ(TestHome::logLines("telegram: disconnected"), QStringList{"telegram: disconnected from your account"});
    // The marker of settle() goes through the same chat after everything else, so exactly two
    // posts here shows that the stranger's connection sent nothing.
    EXPECT_EQ(c.settle().size(), 2);
}

TEST(TelegramBusiness, TenMessagesGiveADraftOfTheLastEightAfterTwentyQuietSeconds)
{
    Business c;
    // The clock stands still through the loop, so all ten messages come at the same instant and
    // the wait counts from there.
    for (int i = 1; i <= 10; ++i) c.fromBea(500, "message " + QString::number(i));
    QStringList kept;
    // Eight lines are kept per chat: of ten messages the first two fall out, which leaves 3 to 10.
    for (int i = 3; i <= 10; ++i) kept << "Bea: message " + QString::number(i);
    EXPECT_EQ(c.bot.bridge().business().recent(500), kept);
    // One millisecond short of the 20000 ms of quiet; the next step of 1 ms makes the timer due.
    c.bot.timers.advance(19999);
    EXPECT_TRUE(c.root.calls().isEmpty());
    c.bot.timers.advance(1);
    // The entry appears after the engine has printed the run's path, so once it is there the call
    // itself is on record too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.bot.bridge().owed().waiting().contains("20260302-091500"); }, 30000));
    ASSERT_EQ(c.root.calls().size(), 1);
    // shape() puts the word CONTEXT in place of the long context argument, whose text is compared
    // on its own below.
    EXPECT_EQ(EngineRoot::shape(c.root.callArgs().first()),
              (QStringList{"run", "chat", "Draft my reply.", "--kind", "draft", "--context", "CONTEXT"}));
    EXPECT_EQ(c.root.calls().first().value("context").toString(),
              "Someone wrote to the user in the user's own Telegram. The conversation so far, oldest first:\n\n" +
                  kept.join('\n') +
                  "\n\nWrite the reply the user could send next, in their voice and their language, short like a text "
                  "message. Only the reply itself: no quotes, no preamble. If nothing needs a reply, say only: No reply needed.");
    EXPECT_EQ(TestHome::logLines("telegram: drafting"), QStringList{"telegram: drafting a reply (8 lines)"});
    const QString label = "✉️ Draft reply to Bea. Copy it and send it yourself:";
    EXPECT_EQ(c.owed().value("waiting").toObject(), (QJsonObject{{"20260302-091500", label}}));

    // The draft comes to the owner's chat under its label, without buttons, when its run ends.
    const ::Run draft = *c.data.run("chat", "20260302-091500").kind("draft").status("done").result("Sure, **six** works.").read();
    // Counted before the run is reported as ended, so mid(before) holds just what that report
    // leads to.
    const qsizetype before = c.posts().size();
    // The test reports the end by hand. The result is sent as plain text: "**six**" arrives as
    // "six", with a line break at the end.
    c.bot.bridge().reports().runsEnded({{"chat", draft}});
    EXPECT_EQ(c.settle().mid(before),
              (QList<QJsonObject>{QJsonObject{{"chat_id", 111}, {"text", label + "\n\nSure, six works.\n"}, {"disable_web_page_preview", true}}}));
}

TEST(TelegramBusiness, TheOtherPersonRestartsTheWaitAndTheOwnerCancelsIt)
{
    Business c;
    c.fromBea(600, "are you there?");
    c.bot.timers.advance(5000);
    c.fromBea(600, "hello?");
    c.bot.timers.advance(5000);
    // A third message from another sender, who has no first name. It restarts the wait like the
    // others and decides the name in the draft's label.
    c.message(600, QJsonObject{{"id", 334}}, {{"text", "hi"}});
    // The messages came at 0, 5000 and 10000 ms, so the draft is due at 30000. This step reaches
    // 29000; a wait that was not restarted would have ended at 20000 or 25000.
    c.bot.timers.advance(19000);
    EXPECT_TRUE(c.root.calls().isEmpty());
    EXPECT_TRUE(c.bot.bridge().business().draftPending(600));
    c.bot.timers.advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.bot.bridge().owed().waiting().contains("20260302-091500"); }, 30000));
    // Three messages in one burst lead to a single run, because each restart replaces the wait
    // before it.
    EXPECT_EQ(c.root.calls().size(), 1);
    EXPECT_FALSE(c.bot.bridge().business().draftPending(600));
    // Named by who wrote last; without a first name, "They".
    EXPECT_EQ(c.bot.bridge().owed().waiting().value("20260302-091500"), "✉️ Draft reply to They. Copy it and send it yourself:");

    c.fromBea(700, "dinner at 6?");
    // The owner has answered in person, so a draft is no longer needed and the wait for this chat
    // ends at once.
    c.message(700, owner, {{"text", "ok"}});
    EXPECT_FALSE(c.bot.bridge().business().draftPending(700));
    // Three times the wait, so the count staying at 1 means the draft was cancelled and not just
    // put off.
    c.bot.timers.advance(60000);
    EXPECT_EQ(c.root.calls().size(), 1);
    // Cancelling the draft leaves the lines in place: both sides of the conversation stay as
    // context for a later one.
    EXPECT_EQ(c.bot.bridge().business().recent(700), (QStringList{"Bea: dinner at 6?", "You: ok"}));

    // Drafts switched off: the lines are kept, the timer runs, no engine run.
    Defaults::shared().set(Telegram::draftsKey, false);
    c.fromBea(800, "still on?");
    c.bot.timers.advance(20000);
    // The timer has fired, so nothing is pending, although no draft came of it.
    EXPECT_FALSE(c.bot.bridge().business().draftPending(800));
    // The round trip of the marker gives the event loop time, so that a run started by the timer
    // could show up before the calls are counted.
    c.settle();
    EXPECT_EQ(c.root.calls().size(), 1);
    EXPECT_EQ(TestHome::logLines("telegram: drafting").size(), 1);
}

TEST(TelegramBusiness, EachKindOfMessageMakesItsLineAndOthersConnectionsAreIgnored)
{
    Business c;
    const QJsonObject bea{{"id", 333}, {"first_name", "Bea"}};
    c.message(900, bea, {{"photo", QJsonArray{QJsonObject{{"file_id", "p"}}}}, {"caption", "look"}});
    c.message(900, bea, {{"photo", QJsonArray{QJsonObject{{"file_id", "p"}}}}});
    c.message(900, bea, {{"sticker", QJsonObject{{"file_id", "s"}}}});
    c.message(900, bea, {{"document", QJsonObject()}, {"caption", "the file"}});
    // This connection is not the bc1 of the settings, so the message leaves no line even though
    // its chat and sender are known.
    c.message(900, bea, {{"text", "elsewhere"}}, "bc-old");
    c.message(900, QJsonObject{{"first_name", "Nobody"}}, {{"text", "no id"}});
    // The limit covers the whole line, name included: "Bea: " takes 5 characters of 2000, so 1995
    // of the 2500 letters remain.
    c.message(900, bea, {{"text", QString("x").repeated(2500)}});
    const QStringList lines = c.bot.bridge().business().recent(900);
    // Seven messages less the one from the other connection. The assertion also guards the indexes
    // 4 and 5 used below.
    ASSERT_EQ(lines.size(), 6);
    // A caption follows the placeholder, and without one the placeholder stands alone. A document
    // shares the photo's placeholder.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Bea: [a photo] look", "Bea: [a photo]", "Bea: [a message that isn't text]",
                                            "Bea: [a photo] the file"}));
    // "Nobody" has no id, so is not the owner: named by the first name.
    EXPECT_EQ(lines[4], "Nobody: no id");
    // Other people's words go into a prompt: each line is kept short.
    EXPECT_EQ(lines[5], "Bea: " + QString("x").repeated(1995));
}
