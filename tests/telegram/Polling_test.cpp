// The Bot API client and the long-polling loop against a fake Bot API on 127.0.0.1.
#include "BotPeer.h"

#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "support/LogLines.h"
#include "telegram/Telegram.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The tests run the bridge's polling loop and its sending calls against a local HTTP peer. Answers
// are registered first, then the bridge is started or a call made, and the requests that arrive
// are compared. Network traffic happens in real time, but pauses, request limits and the watchdog
// run on timers the test advances. For that reason a test first waits until a pause has been
// scheduled and only then moves the clock; moved earlier, the pause would begin after the jump. A
// getUpdates without an answer left stays open, like a quiet long poll.
const QByteArray firstPoll =
    R"({"allowed_updates":["message","callback_query","business_connection","business_message"],"offset":0,"timeout":50})";

QJsonObject update(qint64 id) { return QJsonObject{{"update_id", id}}; }

// A set-up bot with its owner, started: getMe, setMyCommands and the first poll go out.
void startPolling(BotPeer& bot)
{
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a","owner":1,"chat":1})");
    // getUpdates gets no answer here. A test that wants one registers it before calling this,
    // since the first poll goes out from start().
    bot.peer.answer("/bot1:a/getMe", BotPeer::ok(QJsonObject()));
    bot.peer.answer("/bot1:a/setMyCommands", BotPeer::ok(true));
    bot.bridge().start();
}

}  // namespace

TEST(TelegramPolling, StartCallsGetMeSetsTheCommandsAndPolls)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"123:abc","owner":111,"chat":111})");
    bot.peer.answer("/bot123:abc/getMe", BotPeer::ok(QJsonObject{{"username", "vesk_bot"}}));
    bot.peer.answer("/bot123:abc/setMyCommands", BotPeer::ok(true));
    bot.bridge().start();
    EXPECT_EQ(bot.bridge().status(), "On");
    // The three are getMe, setMyCommands and the first getUpdates, in no fixed order, so each is
    // looked up by its path.
    ASSERT_TRUE(bot.peer.waitForRequests(3));
    const auto getMe = bot.peer.requestsTo("/getMe");
    ASSERT_EQ(getMe.size(), 1);
    EXPECT_EQ(getMe[0].method, "POST");
    EXPECT_EQ(getMe[0].url.path(), "/bot123:abc/getMe");
    EXPECT_EQ(getMe[0].headers.value("content-type"), "application/json");
    const auto commands = bot.peer.requestsTo("/setMyCommands");
    ASSERT_EQ(commands.size(), 1);
    const QJsonArray list = BotPeer::body(commands[0]).value("commands").toArray();
    QStringList names;
    for (const QJsonValue& c : list) names << c.toObject().value("command").toString();
    EXPECT_EQ(names, (QStringList{"missions", "pull", "ask", "brief", "meeting", "decide", "new", "help"}));
    EXPECT_EQ(list[1].toObject().value("description").toString(), "Run a mission now: /pull ai agents");
    EXPECT_EQ(list[7].toObject().value("description").toString(), "What you can do here");
    const auto polls = bot.peer.requestsTo("/getUpdates");
    ASSERT_EQ(polls.size(), 1);
    // The body is compared byte by byte. That works because QJsonObject writes its keys in sorted
    // order. The first poll names no limit.
    EXPECT_EQ(polls[0].body, firstPoll);
    EXPECT_EQ(bot.bridge().botName(), std::optional<QString>("vesk_bot"));
    const QStringList log = TestHome::logLines("telegram: ");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "telegram: keeping the computer awake");
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("telegram: polling (pid %1, ").arg(::getpid()))) << log[1].toStdString();
}

TEST(TelegramPolling, OffsetOnlyRises)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a","owner":111,"chat":111})");
    bot.peer.answer("/bot1:a/getMe", BotPeer::ok(QJsonObject()));
    bot.peer.answer("/bot1:a/setMyCommands", BotPeer::ok(true));
    // The first reply gives 7 + 1 = 8; the later 5 does not lower it, and "9" as text does not
    // count. The empty reply leaves 8, then 3 changes nothing and 8 gives 9.
    bot.peer.answerInTurn("/bot1:a/getUpdates",
                          {BotPeer::ok(QJsonArray{update(7), update(5), QJsonObject{{"update_id", "9"}}}),
                           BotPeer::ok(QJsonArray()), BotPeer::ok(QJsonArray{update(3), update(8)})});
    bot.bridge().start();
    // What is pending right after the start is the base count. One more means that a pause before
    // the next poll has been scheduled.
    const int watchdog = bot.pending();
    ASSERT_TRUE(bot.peer.waitForRequests(4));
    // The empty answer came at once, so the next poll waits a second.
    ASSERT_TRUE(bot.until([&] { return bot.pending() == watchdog + 1; }));
    bot.timers.advance(1000);
    // Six are getMe, setMyCommands and four polls: the third reply moves the offset, so the fourth
    // poll follows it without a pause.
    ASSERT_TRUE(bot.peer.waitForRequests(6));
    QList<qint64> offsets;
    for (const auto& r : bot.peer.requestsTo("/getUpdates")) offsets << BotPeer::body(r).value("offset").toInteger();
    EXPECT_EQ(offsets, (QList<qint64>{0, 8, 8, 9}));
    EXPECT_EQ(bot.bridge().offset(), 9);
}

TEST(TelegramPolling, AnUpdateThatMovesNothingOnIsAnsweredAtMostOnceAndPollingPauses)
{
    // A /help from the owner is answered with one message, so the number of sendMessage calls
    // tells how often the update was handled.
    const QJsonObject help{{"text", "/help"}, {"from", QJsonObject{{"id", 1}}}, {"chat", QJsonObject{{"id", 1}, {"type", "private"}}}};
    struct Case {
        const char* name;
        QJsonArray result;  // what every getUpdates answers, whatever the offset
        int replies;
        int logged;
    };
    const Case cases[] = {
        {"an empty update", QJsonArray{QJsonObject()}, 0, 1},
        {"an id as text", QJsonArray{QJsonObject{{"update_id", "9"}, {"message", help}}}, 0, 1},
        {"a fraction", QJsonArray{QJsonObject{{"update_id", 9.5}, {"message", help}}}, 0, 1},
        // A server that ignores the offset: handled the first time only.
        {"an update sent again", QJsonArray{QJsonObject{{"update_id", 9}, {"message", help}}}, 1, 0},
        {"one update twice in a reply", QJsonArray{QJsonObject{{"update_id", 9}, {"message", help}}, QJsonObject{{"update_id", 9}, {"message", help}}}, 1, 0},
    };
    for (const Case& c : cases) {
        // The log is not emptied between cases, so each case counts from where the one before it
        // ended.
        const qsizetype loggedBefore = TestHome::logLines("telegram: an update").size();
        BotPeer bot;
        bot.peer.answer("/bot1:a/getUpdates", BotPeer::ok(c.result));
        bot.peer.answer("/bot1:a/sendMessage", BotPeer::ok(QJsonObject()));
        startPolling(bot);
        const int watchdog = bot.pending();
        const auto polls = [&] { return bot.peer.requestsTo("/getUpdates").size(); };
        // A reply that moved the offset is followed at once; then every next poll waits five seconds.
        const qsizetype first = c.replies ? 2 : 1;
        ASSERT_TRUE(bot.until([&] { return polls() == first; })) << c.name;
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(bot.until([&] { return bot.pending() == watchdog + 1; })) << c.name;
            // 4999 ms must not bring a poll and one more must, which pins the pause to exactly
            // five seconds.
            bot.timers.advance(4999);
            // This wait is meant to run out: it gives an early poll 100 ms of real time to show
            // itself.
            EXPECT_FALSE(QTest::qWaitFor([&] { return polls() > first + round; }, 100)) << c.name;
            bot.timers.advance(1);
            ASSERT_TRUE(bot.until([&] { return polls() == first + round + 1; })) << c.name;
        }
        EXPECT_EQ(bot.peer.requestsTo("/sendMessage").size(), c.replies) << c.name;
        // Several bad replies in a row give a single log line, so a server stuck in this state
        // does not fill the log.
        EXPECT_EQ(TestHome::logLines("telegram: an update").size() - loggedBefore, c.logged) << c.name;
        EXPECT_EQ(bot.bridge().offset(), c.replies ? 10 : 0) << c.name;
    }
}

TEST(TelegramPolling, ARefusalSetsTheStatusAndTheLoopPausesFiveSeconds)
{
    struct Case {
        QByteArray reply;
        QString status;
    };
    // A conflict gets wording of its own, since it means a second poller uses the same token.
    // Other descriptions are shown as they come, and a refusal without one reads "unknown error".
    const Case cases[] = {
        {R"({"ok":false,"description":"Conflict: terminated by other getUpdates request"})",
         "Another program is polling this bot"},
        {R"({"ok":false,"description":"Unauthorized"})", "Unauthorized"},
        {R"({"ok":false})", "unknown error"},
    };
    for (const Case& c : cases) {
        BotPeer bot;
        Defaults::shared().set(Telegram::onKey, false);
        // There is no owner in these settings, so the status before the refusal is "Waiting for
        // the first message".
        BotPeer::writeSettings(R"({"token":"1:a"})");
        bot.peer.answer("/bot1:a/getMe", BotPeer::ok(QJsonObject()));
        bot.peer.answer("/bot1:a/setMyCommands", BotPeer::ok(true));
        bot.peer.answerInTurn("/bot1:a/getUpdates", {LoopbackHttp::Reply{409, c.reply}, BotPeer::ok(QJsonArray())});
        bot.bridge().start();
        EXPECT_EQ(bot.bridge().status(), "Waiting for the first message");
        ASSERT_TRUE(bot.peer.waitForRequests(3));
        // The status changes once the refusal is read; the next poll waits for the pause.
        LoopbackHttp& peer = bot.peer;
        // The refusal arrives without any new request to wait for. Waiting 5 ms at a time for one
        // more than there are just lets events run, for up to 400 rounds.
        const auto statusIs = [&] {
            for (int i = 0; i < 400 && bot.bridge().status() != c.status; ++i) peer.waitForRequests(peer.requests.size() + 1, 5);
            return bot.bridge().status();
        };
        EXPECT_EQ(statusIs(), c.status);
        // 4900 ms and then 100 ms add up to the five-second pause; the poll may come only with the
        // second step.
        bot.timers.advance(4900);
        EXPECT_FALSE(bot.peer.waitForRequests(4, 200));
        bot.timers.advance(100);
        ASSERT_TRUE(bot.peer.waitForRequests(4));
        // The empty answer came at once: the next poll a second later.
        ASSERT_TRUE(bot.until([&] { return bot.pending() == 2; }));
        bot.timers.advance(1000);
        ASSERT_TRUE(bot.peer.waitForRequests(5));
        // The three are the refused poll, the empty one and the one still open.
        EXPECT_EQ(bot.peer.requestsTo("/getUpdates").size(), 3);
        // A later good poll does not reset the error text.
        EXPECT_EQ(bot.bridge().status(), c.status);
        // A refused poll shows in the status only. Since the loop tries again every few seconds, a
        // line for each would repeat without end.
        EXPECT_TRUE(TestHome::logLines("telegram: getUpdates").isEmpty());
    }
}

TEST(TelegramPolling, AnEmptyAnswerThatCameAtOnceWaitsBeforeTheNextPoll)
{
    BotPeer bot;
    // Five empty replies feed the growing waits. The update that follows resets them, and the last
    // empty reply shows that the wait starts again at one second.
    QList<std::optional<LoopbackHttp::Reply>> empties;
    for (int i = 0; i < 5; ++i) empties << BotPeer::ok(QJsonArray());
    empties << BotPeer::ok(QJsonArray{update(1)}) << BotPeer::ok(QJsonArray());
    bot.peer.answerInTurn("/bot1:a/getUpdates", empties);
    startPolling(bot);
    const int watchdog = bot.pending();
    const auto polls = [&] { return bot.peer.requestsTo("/getUpdates").size(); };
    // Waits of 1, 2, 4 and 4 s on the fake clock; never a second poll within one second.
    const int waits[] = {1000, 2000, 4000, 4000};
    ASSERT_TRUE(bot.until([&] { return polls() == 1; }));
    for (qsizetype i = 0; i < 4; ++i) {
        ASSERT_TRUE(bot.until([&] { return bot.pending() == watchdog + 1; })) << i;
        bot.timers.advance(waits[i] - 1);
        // Only polls count: the start-up calls may still come in now.
        EXPECT_FALSE(QTest::qWaitFor([&] { return polls() > i + 1; }, 100)) << i;
        bot.timers.advance(1);
        ASSERT_TRUE(bot.until([&] { return polls() == i + 2; })) << i;
    }
    // Updates reset the wait: after them the next poll goes at once, the one after waits a second again.
    bot.timers.advance(4000);
    // The sixth poll brings the update and the seventh follows it at once, so one step of the
    // clock gives two polls.
    ASSERT_TRUE(bot.until([&] { return polls() == 7; }));
    ASSERT_TRUE(bot.until([&] { return bot.pending() == watchdog + 1; }));
    bot.timers.advance(999);
    EXPECT_FALSE(QTest::qWaitFor([&] { return polls() > 7; }, 100));
    bot.timers.advance(1);
    ASSERT_TRUE(bot.until([&] { return polls() == 8; }));
}

TEST(TelegramPolling, AReplyTooLargeIsRefusedAndThePollGoesOnAtOnceForFewerUpdates)
{
    BotPeer bot;
    // The text alone is 9 MB, above the 8 MB a reply may have, so the reply is refused before its
    // update can count. The offset stays and the same updates are asked for again.
    const QByteArray huge = R"({"ok":true,"result":[{"update_id":1,"message":{"text":")" + QByteArray(9 * 1024 * 1024, 'a') + R"("}}]})";
    bot.peer.answerInTurn("/bot1:a/getUpdates", {LoopbackHttp::Reply{200, huge}, LoopbackHttp::Reply{200, huge},
                                                 LoopbackHttp::Reply{200, huge}, BotPeer::ok(QJsonArray{update(4)})});
    startPolling(bot);
    const int watchdog = bot.pending();
    // The clock does not move: each next poll starts without a pause, asking for fewer.
    ASSERT_TRUE(bot.until([&] { return bot.peer.requestsTo("/getUpdates").size() == 3; }));
    QList<qint64> limits;
    // A missing limit reads as -1, which sets the first poll, without one, apart from any number
    // that was really sent.
    for (const auto& r : bot.peer.requestsTo("/getUpdates")) limits << BotPeer::body(r).value("limit").toInteger(-1);
    EXPECT_EQ(limits, (QList<qint64>{-1, 10, 1}));
    // One alone too large: then it waits, growing, as after quick empty answers.
    ASSERT_TRUE(bot.until([&] { return bot.pending() == watchdog + 1; }));
    // With a limit of 1 there is nothing left to reduce, so asking again at once would only load
    // the same reply in a loop.
    bot.timers.advance(999);
    EXPECT_FALSE(bot.peer.waitForRequests(bot.peer.requests.size() + 1, 100));
    bot.timers.advance(1);
    // A batch that fits asks for the full number again.
    ASSERT_TRUE(bot.until([&] { return bot.peer.requestsTo("/getUpdates").size() == 5; }));
    const auto polls = bot.peer.requestsTo("/getUpdates");
    // The fourth poll still asks for one. Its update 4 arrives, the offset becomes 5, and the next
    // poll drops the limit.
    EXPECT_EQ(BotPeer::body(polls[3]).value("limit").toInteger(-1), 1);
    EXPECT_FALSE(BotPeer::body(polls[4]).contains("limit"));
    EXPECT_EQ(BotPeer::body(polls[4]).value("offset").toInteger(), 5);
    // Three refusals in a row leave one line in the log.
    EXPECT_EQ(TestHome::logLines("telegram: getUpdates"),
              QStringList{"telegram: getUpdates reply over 8 MB refused; asking for fewer updates"});
}

TEST(TelegramPolling, AReplyThatTricklesEndsAtTheRequestsWholeTime)
{
    BotPeer bot;
    const QJsonObject long_{{"update_id", 1}, {"message", QJsonObject{{"text", QString(500, u'a')}}}};
    // The last field makes the peer hand out the body piece by piece, one with each drip(). The
    // text is long because the body must not be complete before the request's time is up.
    bot.peer.answerInTurn("/bot1:a/getUpdates", {LoopbackHttp::Reply{200, BotPeer::ok(QJsonArray{long_}).body, std::nullopt, true}});
    startPolling(bot);
    ASSERT_TRUE(bot.peer.waitForRequests(3));
    const auto polls = [&] { return bot.peer.requestsTo("/getUpdates").size(); };
    // A byte a second never leaves the request silent; the whole request still ends
    // at its bound, and the loop polls again after its pause, long before the watchdog.
    const int seconds = Telegram::BotApi::requestMs / 1000;
    // The loop ends one second short of the limit, so the check after it shows that the request
    // was still running; the next step of 1000 ms reaches the limit.
    for (int s = 1; s < seconds; ++s) {
        bot.timers.advance(1000);
        bot.peer.drip();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(polls(), 1);
    bot.timers.advance(1000);
    ASSERT_TRUE(bot.until([&] { return bot.pending() == 2; }));
    // The request that ran out counts as a failed poll, so the five-second pause follows.
    bot.timers.advance(5000);
    ASSERT_TRUE(bot.until([&] { return polls() == 2; }));
    // The update that arrived in part was never handled: the next poll still asks from 0.
    EXPECT_EQ(BotPeer::body(bot.peer.requestsTo("/getUpdates")[1]).value("offset").toInteger(), 0);
    EXPECT_TRUE(TestHome::logLines("telegram: no poll").isEmpty());
}

TEST(TelegramPolling, TheWatchdogRestartsAPollThatStalled)
{
    BotPeer bot;
    // A request whose own bound never fires: the loop stalls, as only a fault would make it.
    bot.bridge().setScheduleForTesting([schedule = bot.timers.schedule()](int ms, std::function<void()> then) {
        return ms == Telegram::BotApi::requestMs ? std::make_unique<QObject>() : schedule(ms, std::move(then));
    });
    startPolling(bot);
    ASSERT_TRUE(bot.peer.waitForRequests(3));
    // Held: the long poll never ends. Up to 180 s nothing happens.
    bot.timers.advance(180 * 1000);
    EXPECT_FALSE(bot.peer.waitForRequests(4, 200));
    EXPECT_TRUE(TestHome::logLines("telegram: no poll").isEmpty());
    // 180 s since the last poll are still allowed; the restart comes at 210 s, the age the log
    // names.
    bot.timers.advance(30 * 1000);
    ASSERT_TRUE(bot.peer.waitForRequests(4));
    EXPECT_EQ(TestHome::logLines("telegram: no poll"), QStringList{"telegram: no poll for 210s, restarting"});
    // The fourth request is a second getUpdates: a restart begins with a new poll and does not
    // repeat getMe or setMyCommands.
    EXPECT_EQ(bot.peer.requestsTo("/getUpdates").size(), 2);
    EXPECT_TRUE(bot.bridge().polling());
    EXPECT_EQ(bot.bridge().status(), "On");
}

TEST(TelegramPolling, StopEndsThePollAndLogs)
{
    BotPeer bot;
    startPolling(bot);
    ASSERT_TRUE(bot.peer.waitForRequests(3));
    bot.bridge().stop();
    EXPECT_FALSE(bot.bridge().polling());
    EXPECT_EQ(bot.bridge().status(), "Off");
    EXPECT_EQ(TestHome::logLines("telegram: stopped"), QStringList{"telegram: stopped"});
    // Ten minutes pass both the pause and the watchdog's time, so a timer left behind by stop()
    // would show up as a fourth request.
    bot.timers.advance(600 * 1000);
    EXPECT_FALSE(bot.peer.waitForRequests(4, 200));
}

TEST(TelegramPolling, TheComputerIsKeptAwakeWhilePollingWithTheSwitchOn)
{
    BotPeer bot;
    // Both values are set before the start, because the hold is taken then and its reason is built
    // from the name.
    Defaults::shared().set(Telegram::keepAwakeKey, true);
    Defaults::shared().set(Mirel::nameKey, QStringLiteral("Ada"));
    startPolling(bot);
    EXPECT_EQ(bot.keepAwake.reasons, QStringList{"Ada is on: answering your phone"});
    EXPECT_EQ(bot.keepAwake.held.size(), 1);
    // A restart of the poll keeps the one hold.
    bot.bridge().restartPoller();
    bot.bridge().updateAwake();
    EXPECT_EQ(bot.keepAwake.reasons.size(), 1);
    // The settings switch lets go and takes it again.
    Defaults::shared().set(Telegram::keepAwakeKey, false);
    EXPECT_TRUE(bot.keepAwake.held.isEmpty());
    Defaults::shared().set(Telegram::keepAwakeKey, true);
    EXPECT_EQ(bot.keepAwake.held.size(), 1);
    bot.bridge().stop();
    EXPECT_TRUE(bot.keepAwake.held.isEmpty());
    EXPECT_EQ(TestHome::logLines("telegram: ").filter(QRegularExpression("keeping|the computer")),
              (QStringList{"telegram: keeping the computer awake", "telegram: the computer may sleep", "telegram: keeping the computer awake",
                           "telegram: the computer may sleep"}));
    // Off and stopped: the switch alone takes nothing.
    Defaults::shared().set(Telegram::keepAwakeKey, false);
    Defaults::shared().set(Telegram::keepAwakeKey, true);
    // The two are the hold from the start and the one taken when the switch came back on. The
    // bridge no longer polls, so this last change adds none.
    EXPECT_EQ(bot.keepAwake.reasons.size(), 2);
}

TEST(TelegramSend, LongTextsGoInChunksWithTheKeyboardOnTheLast)
{
    struct Case {
        QString text;
        QList<qsizetype> units;  // UTF-16 length of each chunk
    };
    const QString face = QStringLiteral("😀");  // one character, two UTF-16 units
    // The 2100 faces are below 4000 characters but make 4200 units. The cut then falls at 4096
    // units, 2048 whole faces, and the other 52 give 104.
    const Case cases[] = {
        {QString(4000, u'a'), {4000}},
        {QString(4001, u'a'), {4000, 1}},
        {face.repeated(2100), {4096, 104}},  // never past what sendMessage takes
    };
    for (const Case& c : cases) {
        BotPeer bot;
        Defaults::shared().set(Telegram::onKey, false);
        BotPeer::writeSettings(R"({"token":"1:a","owner":1,"chat":42})");
        bot.peer.answer("/bot1:a/sendMessage", BotPeer::ok(QJsonObject()));
        ASSERT_TRUE(bot.bridge().load());
        // The second argument is a run's id; with it, the rating buttons for that run go along.
        bot.bridge().api().send(c.text, QStringLiteral("20260302-090000-x"));
        ASSERT_TRUE(bot.peer.waitForRequests(c.units.size()));
        const auto sent = bot.peer.requestsTo("/sendMessage");
        ASSERT_EQ(sent.size(), c.units.size());
        QString joined;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const QJsonObject body = BotPeer::body(sent[i]);
            EXPECT_EQ(body.value("chat_id").toInteger(), 42);
            EXPECT_EQ(body.value("disable_web_page_preview"), QJsonValue(true));
            EXPECT_EQ(body.value("text").toString().size(), c.units[i]);
            EXPECT_EQ(body.contains("reply_markup"), i == sent.size() - 1);
            joined += body.value("text").toString();
        }
        // The chunks joined give the text back exactly, so nothing is lost at a cut and no
        // surrogate pair is split.
        EXPECT_EQ(joined, c.text);
        EXPECT_EQ(BotPeer::body(sent.last()).value("reply_markup").toObject(),
                  Telegram::BotApi::rateButtons("20260302-090000-x", std::nullopt));
    }
}

TEST(TelegramSend, NothingGoesWithoutAChatOrText)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a"})");
    bot.peer.answer("/bot1:a/sendMessage", BotPeer::ok(QJsonObject()));
    ASSERT_TRUE(bot.bridge().load());
    // The first has no chat, neither in the settings nor as an argument, and the second has no
    // text. Only the third, with text and chat 5, may go out.
    bot.bridge().api().send("hi");
    bot.bridge().api().send("", std::nullopt, 5);
    bot.bridge().api().send("there", std::nullopt, 5);
    ASSERT_TRUE(bot.peer.waitForRequests(1));
    EXPECT_FALSE(bot.peer.waitForRequests(2, 200));
    EXPECT_EQ(BotPeer::body(bot.peer.requests[0]).value("text").toString(), "there");
}

TEST(TelegramSend, ARefusedCallIsLoggedWithItsDescription)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a"})");
    bot.peer.answer("/bot1:a/sendMessage", LoopbackHttp::Reply{400, R"({"ok":false,"description":"Bad Request: chat not found"})"});
    // Without a description the log says "failed", so the line still names the method.
    bot.peer.answer("/bot1:a/setMyName", LoopbackHttp::Reply{400, R"({"ok":false})"});
    ASSERT_TRUE(bot.bridge().load());
    bot.bridge().api().send("hi", std::nullopt, 5);
    bot.bridge().api().call("setMyName", QJsonObject{{"name", "x"}});
    ASSERT_TRUE(bot.peer.waitForRequests(2));
    // The log line is written after the answer has been read, later than the request arrives. A
    // third request never comes, so each call just waits 10 ms, for at most 50 rounds.
    for (int i = 0; i < 50 && TestHome::logLines("telegram: ").size() < 2; ++i) bot.peer.waitForRequests(3, 10);
    QStringList log = TestHome::logLines("telegram: ");
    // The two calls run side by side and either may be refused first; sorting makes the comparison
    // independent of that.
    log.sort();
    EXPECT_EQ(log, (QStringList{"telegram: sendMessage: Bad Request: chat not found", "telegram: setMyName: failed"}));
}

TEST(TelegramSend, TheRatingKeyboardMarksTheChosenButton)
{
    const QJsonObject plain = Telegram::BotApi::rateButtons("r1", std::nullopt);
    const QJsonArray row = plain.value("inline_keyboard").toArray().at(0).toArray();
    ASSERT_EQ(row.size(), 2);
    // The button's data carries the run's id and the choice, so a tap tells which run is being
    // rated.
    EXPECT_EQ(row[0].toObject(), QJsonObject({{"text", "👍 Useful"}, {"callback_data", "r:r1:useful"}}));
    EXPECT_EQ(row[1].toObject(), QJsonObject({{"text", "👎 Not"}, {"callback_data", "r:r1:not"}}));
    // The tick stands only before the chosen button's text; the other keeps its plain wording.
    const QJsonArray useful = Telegram::BotApi::rateButtons("r1", "useful").value("inline_keyboard").toArray().at(0).toArray();
    EXPECT_EQ(useful[0].toObject().value("text").toString(), "✓ 👍 Useful");
    EXPECT_EQ(useful[1].toObject().value("text").toString(), "👎 Not");
    const QJsonArray notUseful = Telegram::BotApi::rateButtons("r1", "not").value("inline_keyboard").toArray().at(0).toArray();
    EXPECT_EQ(notUseful[0].toObject().value("text").toString(), "👍 Useful");
    EXPECT_EQ(notUseful[1].toObject().value("text").toString(), "✓ 👎 Not");
}

TEST(TelegramPolling, ANewWorkingNetworkRestartsPolling)
{
    BotPeer bot;
    startPolling(bot);
    ASSERT_TRUE(bot.peer.waitForRequests(3));
    // The first network seen is only recorded.
    bot.bridge().networkChanged("eth-test", true);
    EXPECT_FALSE(bot.peer.waitForRequests(4, 200));
    // A different network that works restarts polling at once, because the open poll may hang on a
    // connection of the old one.
    bot.bridge().networkChanged("wlan-test", true);
    ASSERT_TRUE(bot.peer.waitForRequests(4));
    EXPECT_EQ(TestHome::logLines("telegram: network"), QStringList{"telegram: network changed (wlan-test), restarting"});
    // Going down is only noted; coming back restarts.
    bot.bridge().networkChanged("wlan-test", false);
    // Being told twice that the network is down still leads to no request; there is nothing to
    // poll over.
    bot.bridge().networkChanged("wlan-test", false);
    EXPECT_FALSE(bot.peer.waitForRequests(5, 200));
    // The name is the same as before, so it is the return from being down that causes this
    // restart.
    bot.bridge().networkChanged("wlan-test", true);
    ASSERT_TRUE(bot.peer.waitForRequests(5));
    // The three polls are the one from the start and one for each restart. None was answered, so
    // the offset is still 0.
    EXPECT_EQ(bot.peer.requestsTo("/getUpdates").size(), 3);
    EXPECT_EQ(bot.bridge().offset(), 0);
}
