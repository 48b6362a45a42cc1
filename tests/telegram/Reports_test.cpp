// Finished runs posted to the owner: which are posted, under what title, where to,
// the rating taps under them, the group binding and the brief.
#include "BridgedChat.h"

#include "agents/AgentStore.h"
#include "app/Mirel.h"
#include "base/Time.h"
#include "support/FakeProcesses.h"
#include "telegram/PlainText.h"

#include <gtest/gtest.h>

namespace {

using Ended = QList<std::pair<QString, ::Run>>;

// The sender is fixed at 111, the owner's id in the settings of Reported below. An undefined forum
// leaves is_forum out of the chat, while a null one is still inserted, as null.
QJsonObject groupMessage(const QString& text, qint64 chat, const QJsonValue& forum)
{
    QJsonObject c{{"id", chat}, {"type", "supergroup"}};
    if (!forum.isUndefined()) c.insert("is_forum", forum);
    return QJsonObject{{"from", QJsonObject{{"id", 111}}}, {"chat", c}, {"text", text}};
}

QJsonObject updatesReports(const QJsonArray& list) { return QJsonObject{{"ok", true}, {"result", list}}; }

// Compared whole with the reply, so a change of wording in the bridge has to be made here too.
const QString forumText = "Done: each mission's reports now get their own topic here, and briefs go to General. Talk to "
                          "me in our private chat. /private moves reports back there.";

}  // namespace

// One bridge goes through the whole test, so the binding left by one command is the starting state
// of the next.
TEST(TelegramGroup, HereBindsAForumPrivateUnbindsAndOtherCommandsAreExplained)
{
    BridgedChat c;
    Telegram::Bridge& bridge = c.bot.bridge();
    bridge.handle(groupMessage("/here", -100, true));
    // The assertion has to end the test when no post came, because last() must not be called on an
    // empty list.
    ASSERT_TRUE(c.postedAtLeast(1));
    EXPECT_EQ(c.posts().last(), (QJsonObject{{"chat_id", -100}, {"text", forumText}}));
    EXPECT_EQ(c.stored().value("group"), QJsonValue(-100));
    // Binding stores an empty topics object at once, so a group without topics yet is told apart
    // from no group, where the key is missing.
    EXPECT_EQ(c.stored().value("topics"), QJsonValue(QJsonObject()));
    EXPECT_EQ(bridge.link().groupID, std::optional<qint64>(-100));
    ASSERT_TRUE(QTest::qWaitFor([] { return TestHome::logLines("telegram: reports go").size() == 1; }, 30000));

    const QString topicsText = "Turn on Topics first: group info \u2192 Edit \u2192 Topics. Then make me an admin with "
                               "Manage Topics, and send /here again.";
    const QString otherText = "Here I take /here (reports come to this group, a topic per mission) and /private. Talk to "
                              "me in our private chat.";
    // The rows run in order and group is the binding after each one. The refused /here from -200
    // leaves -100 bound, /here from -300 replaces it without a /private first, and /private
    // unbinds even from -400, a chat that was never bound. The /HERE row shows that case, a bot
    // name after @ and trailing words don't matter.
    const struct {
        QJsonObject message;
        QJsonObject reply;
        std::optional<qint64> group;
    } table[] = {
        {groupMessage("/here", -200, false), {{"chat_id", -200}, {"text", topicsText}}, -100},
        {groupMessage("/here", -200, QJsonValue()), {{"chat_id", -200}, {"text", topicsText}}, -100},
        {groupMessage("/help", -100, true), {{"chat_id", -100}, {"text", otherText}}, -100},
        {groupMessage("/HERE@vesk_bot now", -300, true), {{"chat_id", -300}, {"text", forumText}}, -300},
        {groupMessage("/private", -400, false), {{"chat_id", -400}, {"text", "Reports go back to our private chat."}}, std::nullopt},
    };
    for (const auto& row : table) {
        const qsizetype before = c.posts().size();
        bridge.handle(row.message);
        // Waiting for one post more than before keeps last() from returning the previous row's
        // reply, which for the two /here rows from -200 is the same text and would pass unnoticed.
        ASSERT_TRUE(c.postedAtLeast(int(before) + 1)) << row.message.value("text").toString().toStdString();
        EXPECT_EQ(c.posts().last(), row.reply);
        EXPECT_EQ(bridge.link().groupID, row.group);
    }
    // Unbinding removes both keys instead of leaving a null or an empty object behind.
    EXPECT_FALSE(c.stored().contains("group"));
    EXPECT_FALSE(c.stored().contains("topics"));
    // A chat without an integer id: nothing at all.
    const qsizetype before = c.bot.peer.requests.size();
    QJsonObject odd = groupMessage("/here", 0, true);
    // Only the sender is taken from odd. The chat is built anew with a string as its id, so there
    // is no chat to bind or to reply to.
    bridge.handle(QJsonObject{{"from", odd.value("from")}, {"chat", QJsonObject{{"id", "x"}, {"type", "supergroup"}}}, {"text", "/here"}});
    // Six posts are the first /here and the five table rows, so the odd chat has added none.
    EXPECT_EQ(c.settle().size(), 6);
    EXPECT_EQ(c.bot.peer.requests.size(), before + 1);
}

// A tap carries "r:", the run's id and the verdict, parted by colons. An accepted one has three
// effects, checked in turn: the answer to the tap, the run's rating file and the edited keyboard.
TEST(TelegramRating, TheOwnersTapRatesTheRunAndMovesTheMark)
{
    BridgedChat c;
    const auto run = c.data.run("chat", "20260302-080000").report("pull");
    // The run was written after the chat was set up, and taps are looked up among the store's
    // runs, so the store has to read the folders again first.
    AgentStore::shared().refresh();
    // Sends one button press through dispatch() and returns the body that answered it. The update
    // number also makes the callback id, so update 3 must be answered as "cb3" and an answer to an
    // earlier tap can't be taken for it.
    const auto tap = [&](qint64 from, const QString& data, qint64 update) {
        const qsizetype before = c.bodies("answerCallbackQuery").size();
        c.bot.bridge().dispatch(updatesReports({QJsonObject{
            {"update_id", update},
            {"callback_query", QJsonObject{{"id", "cb" + QString::number(update)}, {"from", QJsonObject{{"id", from}}},
                                           {"data", data}, {"message", QJsonObject{{"message_id", 5}, {"chat", QJsonObject{{"id", 111}}}}}}}}}));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
        // returning a body can't do.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.bodies("answerCallbackQuery").size() > before; }, 30000));
        return c.bodies("answerCallbackQuery").last();
    };
    // Reads the file anew at each call, so it shows what the latest tap has left on disk.
    const auto rating = [&] { return Files::read(run.dir() + "/rating"); };

    EXPECT_EQ(tap(111, "r:20260302-080000:not", 1), (QJsonObject{{"callback_query_id", "cb1"}, {"text", "Noted: not useful"}}));
    EXPECT_EQ(rating(), std::optional<QByteArray>("not\n"));
    // The answer to the tap and the edit of the keyboard are separate requests. That tap() has
    // returned doesn't mean the edit has arrived, so it gets its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.bodies("editMessageReplyMarkup").size() == 1; }, 30000));
    const QJsonObject edit = c.bodies("editMessageReplyMarkup").last();
    EXPECT_EQ(edit.value("chat_id"), QJsonValue(111));
    EXPECT_EQ(edit.value("message_id"), QJsonValue(5));
    // inline_keyboard is an array of rows. Both buttons sit in the first row, and the check mark
    // stands before the verdict that was tapped.
    const QJsonArray row = edit.value("reply_markup").toObject().value("inline_keyboard").toArray().first().toArray();
    EXPECT_EQ(row[0].toObject().value("text").toString(), "👍 Useful");
    EXPECT_EQ(row[1].toObject().value("text").toString(), "✓ 👎 Not");

    EXPECT_EQ(tap(111, "r:20260302-080000:useful", 2), (QJsonObject{{"callback_query_id", "cb2"}, {"text", "Noted: useful"}}));
    // The second verdict replaces the first, so the file holds one line and not a list of taps.
    EXPECT_EQ(rating(), std::optional<QByteArray>("useful\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.bodies("editMessageReplyMarkup").size() == 2; }, 30000));
    // Comparing the whole keyboard also shows that the mark has left the other button.
    EXPECT_EQ(c.bodies("editMessageReplyMarkup").last().value("reply_markup").toObject(),
              Telegram::BotApi::rateButtons("20260302-080000", QString("useful")));

    // A stranger, a malformed tap, a run that is not among the store's, a path: the id only.
    const struct {
        qint64 from;
        const char* data;
    } refused[] = {{222, "r:20260302-080000:not"}, {111, "r:20260302-080000"}, {111, "x:20260302-080000:not"},
                   {111, "r:20260302-999999:not"}, {111, "r:../../chat/runs/20260302-080000:not"}};
    qint64 update = 3;
    for (const auto& row : refused) {
        // A refused tap is still answered, since Telegram clients show a button as busy until its
        // callback query is. With no text in the answer, the user sees no message.
        const QJsonObject answer = tap(row.from, row.data, update);
        EXPECT_EQ(answer, (QJsonObject{{"callback_query_id", "cb" + QString::number(update)}})) << row.data;
        ++update;
    }
    // After five refused taps the verdict is still the one from update 2, and no further edit was
    // sent.
    EXPECT_EQ(rating(), std::optional<QByteArray>("useful\n"));
    EXPECT_EQ(c.bodies("editMessageReplyMarkup").size(), 2);
}

namespace {

// A chat with two missions, News and the watch Prices, already known to the store when on() is
// called. The default settings name no group, so posts are expected in the private chat 111.
struct Reported : BridgedChat {
    explicit Reported(const QByteArray& settings = R"({"token":"1:a","owner":111,"chat":111})") : BridgedChat(settings)
    {
        data.mission("mission-news", {{"title", "News"}}).mission("mission-prices", {{"title", "Prices"}, {"kind", "watch"}});
        AgentStore::shared().refresh();
        on();
    }
    // Writes a run's folder and returns what is read back, so the result is a snapshot: anything
    // else the run needs, such as a watch outcome, must be in the folder before this call. An
    // empty kind is left unset. Only a done run gets a result, and its bold marks must be gone
    // from the post.
    Run run(const QString& agent, const QString& id, const QString& kind, const QString& status = "done")
    {
        auto folder = data.run(agent, id).status(status);
        if (!kind.isEmpty()) folder.kind(kind);
        if (status == "done") folder.result("**Found** it " + id);
        return *folder.read();
    }
    // Posts the runs and answers what they sent, in order.
    QList<QJsonObject> end(const Ended& ended)
    {
        // settle() answers with all posts so far, so the earlier ones are cut off by this count.
        const qsizetype before = posts().size();
        bot.bridge().reports().runsEnded(ended);
        return settle().mid(before);
    }
};

// The body expected for a post to the owner. With rate, the keyboard for that run id is added with
// no verdict marked. Bodies are compared whole, so a keyboard too many fails as surely as a
// missing one.
QJsonObject privatePost(const QString& text, const std::optional<QString>& rate = std::nullopt)
{
    QJsonObject o{{"chat_id", 111}, {"text", text}, {"disable_web_page_preview", true}};
    if (rate) o.insert("reply_markup", Telegram::BotApi::rateButtons(*rate, std::nullopt));
    return o;
}

}  // namespace

// Two things are checked for each run that ends: what is posted, and whether a brief timer is
// started. They are independent: with digests off a scheduled report gives a timer and no post, a
// changed watch a post and no timer.
TEST(TelegramReports, WhatIsPostedAndUnderWhichTitle)
{
    Reported c;
    const struct {
        const char* name;
        const char* agent;
        ::Run run;
        QList<QJsonObject> posted;
        bool briefs;  // a brief timer is pending afterwards
    } table[] = {
        {"an unwaited meeting", "chat", c.run("chat", "20260302-080000", "board"),
         {privatePost("🏛 Meeting room\n\nFound it 20260302-080000\n")}, false},
        {"a watch standing down", "mission-prices", [&] {
             // The watch outcome decides the title, or silence for "same". It goes into the folder
             // first because run() reads the folder into the value it returns.
             c.data.run("mission-prices", "20260302-080100").watch("done");
             return c.run("mission-prices", "20260302-080100", "check");
         }(),
         {privatePost("✅ Prices · done, standing down\n\nFound it 20260302-080100\n", QString("20260302-080100"))}, false},
        {"a watch that changed", "mission-prices", [&] {
             c.data.run("mission-prices", "20260302-080200").watch("changed");
             return c.run("mission-prices", "20260302-080200", "check");
         }(),
         {privatePost("👁 Prices · changed\n\nFound it 20260302-080200\n", QString("20260302-080200"))}, false},
        {"a watch that saw the same", "mission-prices", [&] {
             c.data.run("mission-prices", "20260302-080300").watch("same");
             return c.run("mission-prices", "20260302-080300", "check");
         }(),
         {}, false},
        {"a scheduled report with digests off", "mission-news", c.run("mission-news", "20260302-080400", "report"), {}, true},
        {"a member's report", "mission-news", [&] {
             // The satellite mark makes this a member's report, which is neither posted nor a
             // reason for a brief, unlike the mission's own report in the row above.
             c.data.run("mission-news", "20260302-080500").satellite("scout");
             return c.run("mission-news", "20260302-080500", "pull");
         }(),
         {}, false},
    };
    for (const auto& row : table) {
        // The timer started by one row stays pending for the next, so the difference is checked
        // and not the total.
        const int timers = c.bot.pending();
        EXPECT_EQ(c.end({{row.agent, row.run}}), row.posted)
            << row.name;
        EXPECT_EQ(c.bot.pending(), timers + (row.briefs ? 1 : 0)) << row.name;
    }
    // Three of the six rows were posted. The watch runs have the kind "check" but are logged as
    // pulls.
    EXPECT_EQ(c.sentLines(), (QStringList{"telegram: sent answer for chat", "telegram: sent pull for mission-prices",
                                          "telegram: sent pull for mission-prices"}));

    // With digests on: a report posted as such, empty and failed ones too, a failed one without the keyboard.
    Defaults::shared().set(Telegram::digestsKey, true);
    // Written directly, because c.run() would give a done run a result and this one must have
    // none, to be posted as "(empty)".
    c.data.run("mission-news", "20260302-080600").kind("report").status("done");
    // The leading colons are needed in a test body, where a bare Run would name a member function
    // of testing::Test.
    const ::Run empty = *c.data.run("mission-news", "20260302-080600").read();
    const ::Run died = c.run("mission-news", "20260302-080700", "pull", "died");
    // A run without a kind stays unposted even with digests on. The next test has one posted
    // because its id is being waited for.
    const ::Run plain = c.run("mission-news", "20260302-080800", "");
    EXPECT_EQ(c.end({{"mission-news", empty}, {"mission-news", died}, {"mission-news", plain}}),
              (QList<QJsonObject>{privatePost("📌 News · report\n\n(empty)", QString("20260302-080600")),
                                  privatePost("📌 News · pull\n\nThat didn't work (died).")}));
    EXPECT_EQ(c.sentLines().mid(3), (QStringList{"telegram: sent pull for mission-news", "telegram: sent pull for mission-news"}));
}

// The two debts are kept differently: an /ask waits for one run id, a /pull for the next report of
// its mission. That is why an answer from the same mission doesn't settle the pull.
TEST(TelegramReports, APullIsAnsweredOnceByItsReportAndNotByAnAnswerOfTheSameMission)
{
    Reported c;
    // The scripted engine prints a run's path but makes no folder, so the test decides later when
    // and how that run ends. The id to wait for comes from this output.
    c.root.script("run", QJsonObject{{"folder", false}, {"stdout", "agents/mission-news/runs/20260302-090500\n"}});
    c.root.script("pull", QJsonObject{{"folder", false}, {"stdout", "agents/mission-news/runs/20260302-090400\n"}});
    c.say("/pull news");
    c.say("/ask news what changed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.owed().value("waiting").toObject().contains("20260302-090500"); }, 30000));
    // Keyed by mission and not by run: the report that settles it below is 20260302-090700, though
    // the pull printed 20260302-090400.
    EXPECT_EQ(c.owed().value("pullWatch").toObject(), (QJsonObject{{"mission-news", "Pull"}}));
    // Lets the replies to the two commands come in first, so that they don't turn up among the
    // posts of end().
    const qsizetype replies = c.settle().size();

    // The /ask answer is posted under its label; the pull is still watched.
    const ::Run answer = c.run("mission-news", "20260302-090500", "");
    // An answer has the mission's title without a kind and carries no rating keyboard.
    EXPECT_EQ(c.end({{"mission-news", answer}}), (QList<QJsonObject>{privatePost("📌 News\n\nFound it 20260302-090500\n")}));
    EXPECT_EQ(c.owed().value("pullWatch").toObject(), (QJsonObject{{"mission-news", "Pull"}}));
    // A member's report is no answer either.
    c.data.run("mission-news", "20260302-090600").satellite("scout");
    EXPECT_TRUE(c.end({{"mission-news", c.run("mission-news", "20260302-090600", "pull")}}).isEmpty());

    // The lead's report answers it with digests off, once, and schedules no brief.
    const int timers = c.bot.pending();
    const ::Run report = c.run("mission-news", "20260302-090700", "pull");
    EXPECT_EQ(c.end({{"mission-news", report}}),
              (QList<QJsonObject>{privatePost("📌 News · pull\n\nFound it 20260302-090700\n", QString("20260302-090700"))}));
    // In the table above a report with digests off started a brief timer. One that answers a pull
    // is posted instead and starts none.
    EXPECT_EQ(c.bot.pending(), timers);
    // With neither a run nor a pull left to wait for, the file itself is gone, not just emptied.
    EXPECT_FALSE(QFile::exists(Telegram::Bridge::owedFile()));
    // The same run handed over again finds no debt, and with digests off nothing else gets it
    // posted.
    EXPECT_TRUE(c.end({{"mission-news", report}}).isEmpty());
    EXPECT_EQ(c.sentLines(), (QStringList{"telegram: sent answer for mission-news", "telegram: sent pull for mission-news"}));
    EXPECT_GT(replies, 0);
}

// The stand-in engine writes the run's status, done, before it prints the run's
// folder, so no refresh ever sees the run working: the answer is posted all the
// same, once, and not again after a restart.
TEST(TelegramReports, AnAskWhoseRunEndsBeforeAnyRefreshSeesItIsAnsweredOnce)
{
    Reported c;
    c.root.script("run", QJsonObject{{"id", "20260302-091500"}, {"result", "Nothing new since Monday."}});
    c.say("/ask news what changed");
    ASSERT_TRUE(c.postedAtLeast(1));
    const QList<QJsonObject> answered{privatePost("📌 News\n\nNothing new since Monday.\n")};
    // The answer is the only post: /ask sends no message of its own first.
    EXPECT_EQ(c.settle(), answered);
    ASSERT_EQ(c.root.calls().size(), 1);
    EXPECT_EQ(EngineRoot::shape(c.root.callArgs().value(0)).mid(0, 3), (QStringList{"run", "mission-news", "what changed"}));
    EXPECT_EQ(c.data.run("mission-news", "20260302-091500").read()->status, "done");
    // The debt is cleared along with the post. Left in the file, it would be loaded after the
    // restart below and the run answered again.
    EXPECT_FALSE(c.owed().value("waiting").toObject().contains("20260302-091500"));
    AgentStore::shared().refresh();
    AgentStore::shared().refresh();
    EXPECT_EQ(c.settle(), answered);

    // A restart: a new store and a new bridge over the same files.
    c.bot.finish();
    c.bot.owner.clear();
    c.bot.bridge().load();
    c.on();
    AgentStore::shared().refresh();
    AgentStore::shared().refresh();
    // The list of posts runs on across the restart, so the same single entry means that nothing
    // was sent again.
    EXPECT_EQ(c.settle(), answered);
    EXPECT_EQ(c.sentLines(), QStringList{"telegram: sent answer for mission-news"});
}

TEST(TelegramReports, TheStoreHandsOverRunsThatEnd)
{
    Reported c;
    // With digests off a scheduled report isn't posted, and the handover couldn't be seen from the
    // posts.
    Defaults::shared().set(Telegram::digestsKey, true);
    FakeProcesses processes;
    processes.add(424242, {});
    // The run is first seen working, with a live process, so that its end is a change between two
    // refreshes. The first one must post nothing.
    c.data.run("mission-news", "20260302-085900").kind("pull").status("working").pid(424242);
    AgentStore::shared().refresh();
    EXPECT_TRUE(c.settle().isEmpty());
    // Status and result are written before the process ends, so the refresh that finds the run
    // over also finds its text.
    c.data.run("mission-news", "20260302-085900").status("done").result("Fresh");
    processes.end(424242);
    AgentStore::shared().refresh();
    EXPECT_EQ(c.settle(), (QList<QJsonObject>{privatePost("📌 News · pull\n\nFresh\n", QString("20260302-085900"))}));
}

TEST(TelegramReports, WithAGroupReportsGoToTheirTopicsAndTheRestWhereItBelongs)
{
    Reported c(R"({"token":"1:a","owner":111,"chat":111,"group":-100,"topics":{"mission-prices":9}})");
    Defaults::shared().set(Telegram::digestsKey, true);
    // 140 characters, above Telegram's limit of 128 for a topic's name. The cut falls within the
    // L's, so the expected name has 128 of them and no é.
    const QString longTitle = QString("L").repeated(130) + QString("é").repeated(10);
    c.data.mission("mission-long", {{"title", longTitle}}).mission("mission-shut", {{"title", "Shut"}});
    AgentStore::shared().refresh();
    // The replies are used in order: the first topic asked for, mission-long's, gets id 7, and the
    // second, mission-shut's, is refused. Changing the order of the runs below would swap them.
    c.bot.peer.answerInTurn("/bot1:a/createForumTopic",
                            {LoopbackHttp::Reply{200, R"({"ok":true,"result":{"message_thread_id":7,"name":"x"}})"},
                             LoopbackHttp::Reply{200, R"({"ok":false,"description":"Bad Request: not enough rights"})"}});

    // Two reports of one mission ending together make one topic.
    const ::Run first = c.run("mission-long", "20260302-081000", "pull");
    const ::Run second = c.run("mission-long", "20260302-081100", "report");
    // Posts into a topic wait for its creation: counted, not settled.
    const auto end = [&](const Ended& ended, int count) {
        const qsizetype before = c.posts().size();
        c.bot.bridge().reports().runsEnded(ended);
        EXPECT_TRUE(c.postedAtLeast(int(before) + count));
        return c.settle().mid(before);
    };
    const QList<QJsonObject> topic = end({{"mission-long", first}, {"mission-long", second}}, 2);
    // The second report has to wait for the topic the first one asked for. Asking for itself would
    // give the mission two topics and use up the refusal meant for mission-shut.
    ASSERT_EQ(c.bodies("createForumTopic").size(), 1);
    EXPECT_EQ(c.bodies("createForumTopic").first(),
              (QJsonObject{{"chat_id", -100}, {"name", QString("L").repeated(128)}}));
    ASSERT_EQ(topic.size(), 2);
    for (const QJsonObject& post : topic) {
        EXPECT_EQ(post.value("chat_id"), QJsonValue(-100));
        EXPECT_EQ(post.value("message_thread_id"), QJsonValue(7));
        EXPECT_TRUE(post.contains("reply_markup"));
    }
    // The new id joins the one from the settings, so mission-prices keeps its topic 9.
    EXPECT_EQ(c.stored().value("topics").toObject(), (QJsonObject{{"mission-prices", 9}, {"mission-long", 7}}));

    // A known topic; a refused one falls back to the private chat with the keyboard; an
    // answer and a meeting go to the private chat; the brief to the group itself.
    c.data.run("mission-prices", "20260302-081200").watch("changed");
    const ::Run check = c.run("mission-prices", "20260302-081200", "check");
    const ::Run refused = c.run("mission-shut", "20260302-081300", "pull");
    const ::Run board = c.run("chat", "20260302-081400", "board");
    const QList<QJsonObject> rest = end({{"mission-prices", check}, {"mission-shut", refused}, {"chat", board}}, 3);
    QJsonObject intoTopic{{"chat_id", -100}, {"message_thread_id", 9}, {"text", "👁 Prices · changed\n\nFound it 20260302-081200\n"},
                          {"disable_web_page_preview", true}, {"reply_markup", Telegram::BotApi::rateButtons(check.id, std::nullopt)}};
    // Looked up with contains() because the order isn't fixed: the report for mission-shut can go
    // out only after its topic was refused, while the others need no new topic.
    EXPECT_TRUE(rest.contains(intoTopic));
    EXPECT_TRUE(rest.contains(privatePost("📌 Shut · pull\n\nFound it 20260302-081300\n", refused.id)));
    EXPECT_TRUE(rest.contains(privatePost("🏛 Meeting room\n\nFound it 20260302-081400\n")));
    EXPECT_EQ(rest.size(), 3);
    // A refusal isn't remembered as a topic, so no id that doesn't exist is stored for the
    // mission.
    EXPECT_FALSE(c.stored().value("topics").toObject().contains("mission-shut"));
}

TEST(TelegramBrief, ReportsThatSettleGiveOneBriefAndItIsPostedWhenItEnds)
{
    Reported c(R"({"token":"1:a","owner":111,"chat":111,"group":-100})");
    c.data.mission("mission-old", {{"title", "Old"}});
    c.data.run("mission-old", "20260301-080000").report("pull");  // older than 6 hours: left out
    const ::Run news = c.run("mission-news", "20260302-085000", "report");
    const ::Run prices = c.run("mission-prices", "20260302-085500", "report");
    // The brief is made from the reports the store knows, so they have to be read in before the
    // timer fires.
    AgentStore::shared().refresh();
    c.root.script("run", QJsonObject{{"folder", false}, {"stdout", "agents/chat/runs/20260302-091000\n"}});

    // Three reports 30 seconds apart: one brief, 90 seconds after the third.
    for (int i = 0; i < 3; ++i) {
        // The ended run only starts the timer again. Handing over News three times still gives a
        // brief with News once, and with Prices, which is never handed over here.
        c.bot.bridge().reports().runsEnded({{"mission-news", news}});
        c.bot.timers.advance(30000);
    }
    // The reports came at 0, 30 and 60 seconds and the clock stands at 90. This takes it to 149,
    // one second short of 60 + 90, so a timer still counting from an earlier report would have
    // fired by now.
    c.bot.timers.advance(59000);
    EXPECT_TRUE(c.root.calls().isEmpty());
    c.bot.timers.advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.owed().value("waiting").toObject().contains("20260302-091000"); }, 30000));
    ASSERT_EQ(c.root.calls().size(), 1);
    // The long context argument appears here as the word CONTEXT, and its full text is compared
    // separately below.
    EXPECT_EQ(EngineRoot::shape(c.root.callArgs().first()),
              (QStringList{"run", "chat", "Write the brief.", "--model", "opus", "--kind", "brief", "--context", "CONTEXT"}));
    const QString instruction =
        "You're writing the brief, the user's morning letter, from their missions' latest reports, newest first. Short "
        "enough to read in a minute, plain text: the first line is a headline of at most eight words for the day. Then "
        "one short line per mission that has news (the mission's name, a colon, the one thing that matters, a link only "
        "if it's worth opening); missions with nothing new get no line. At most 6 lines. The last line: 'TL;DR: ' and one "
        "sentence, the single thing to know today (or 'TL;DR: quiet day.'). No markdown.";
    // The reports go in with their Markdown, unlike posts, each under its mission's title and run
    // id, with a rule between two of them.
    EXPECT_EQ(c.root.calls().first().value("context").toString(),
              instruction + "\n\n## News (report of 20260302-085000)\n\n**Found** it 20260302-085000\n\n\n---\n\n"
                            "## Prices (report of 20260302-085500)\n\n**Found** it 20260302-085500\n");
    EXPECT_EQ(TestHome::logLines("telegram: brief"), QStringList{"telegram: brief from 2 pull(s)"});
    // The brief is waited for like the answer to an /ask, and the label kept beside its id becomes
    // the title of the post.
    EXPECT_EQ(c.owed().value("waiting").toObject(), (QJsonObject{{"20260302-091000", "📰 Brief"}}));

    // When the brief's run ends it goes to the group, without a topic or a keyboard.
    const ::Run written = *c.data.run("chat", "20260302-091000").kind("brief").status("done").result("Quiet day.").read();
    EXPECT_EQ(c.end({{"chat", written}}),
              (QList<QJsonObject>{QJsonObject{{"chat_id", -100}, {"text", "📰 Brief\n\nQuiet day.\n"}, {"disable_web_page_preview", true}}}));
}

TEST(TelegramBrief, OldReportsGiveNoBriefUnlessAskedAndARunningReportHoldsIt)
{
    Reported c;
    c.data.run("mission-news", "20260302-020000").report("pull");
    AgentStore::shared().refresh();
    // The only report is too old, so brief(false) returns false before an engine call or a log
    // line is made. The /brief below takes the same report, whatever its age.
    EXPECT_FALSE(c.bot.bridge().reports().brief(false));
    EXPECT_TRUE(TestHome::logLines("telegram: brief").isEmpty());
    c.root.script("run", QJsonObject{{"folder", false}, {"stdout", "agents/chat/runs/20260302-091100\n"}});
    c.say("/brief");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.root.calls().size() == 1; }, 30000));
    EXPECT_EQ(EngineRoot::shape(c.root.callArgs().first()).mid(0, 3), (QStringList{"run", "chat", "Write the brief."}));
    EXPECT_EQ(TestHome::logLines("telegram: brief"), QStringList{"telegram: brief from 1 pull(s)"});

    // A report still running when the timer fires puts the brief off by another 90 seconds.
    FakeProcesses processes;
    processes.add(424243, {});
    const ::Run fresh = c.run("mission-news", "20260302-090000", "pull");
    // A check of another mission is enough to hold the brief. It needs a live process to count as
    // running.
    c.data.run("mission-prices", "20260302-090100").kind("check").status("working").pid(424243);
    AgentStore::shared().refresh();
    c.bot.bridge().reports().runsEnded({{"mission-news", fresh}});
    c.bot.timers.advance(90000);
    // The one call is still the /brief from above: the timer has fired, but the running check kept
    // it from starting another.
    EXPECT_EQ(c.root.calls().size(), 1);
    processes.end(424243);
    c.data.run("mission-prices", "20260302-090100").status("done");
    AgentStore::shared().refresh();
    // The put-off brief has a full new wait of 90 seconds, counted from the moment the timer fired
    // and not from the end of the check.
    c.bot.timers.advance(90000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.root.calls().size() == 2; }, 30000));
    // One report, although News has two on disk and the check has finished by now.
    EXPECT_EQ(TestHome::logLines("telegram: brief").last(), "telegram: brief from 1 pull(s)");
}

TEST(TelegramReports, ShareSendsPlainTextToTheOwner)
{
    Reported c;
    // The heading and bold marks are dropped, and a link becomes its text with the address in
    // brackets.
    c.bot.bridge().reports().share("# Title\n**bold** and [link](https://example.org)");
    ASSERT_TRUE(c.postedAtLeast(1));
    EXPECT_EQ(c.posts().last(), privatePost("Title\nbold and link (https://example.org)"));
    // Digests haven't been turned on here, so it is the briefs that make this true, and turning
    // them off as well makes it false.
    EXPECT_TRUE(c.bot.bridge().sendsReports());
    Defaults::shared().set(Telegram::briefsKey, false);
    EXPECT_FALSE(c.bot.bridge().sendsReports());
}
