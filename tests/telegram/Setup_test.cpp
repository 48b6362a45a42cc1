// Taking a bot on, letting it go, and the one copy that polls it.
#include "BotPeer.h"

#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "base/Json.h"
#include "platform/Defaults.h"
#include "agents/AgentStore.h"
#include "setup/MirelSetupModel.h"
#include "support/EngineRoot.h"
#include "support/FakeProcesses.h"
#include "support/FakeTrash.h"
#include "support/LogLines.h"
#include "telegram/Telegram.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Takes a bot on, lets it go and settles which copy polls it, all against a fake Bot API. A test
// stores settings, registers the replies for a token's path, acts on the bridge and then waits,
// since set-up finishes in the event loop. In the nested optional of this coroutine the outer
// level is empty while set-up still runs and the inner one is empty when the token was refused.
// The claim test adds fake processes and a fake clock, and the last two tests go through the
// program's own entry points.
QCoro::Task<> setUp(Telegram::Bridge* bridge, QString token, std::optional<std::optional<QString>>* result)
{
    auto asking = bridge->setUp(token);
    *result = co_await asking;
}

// A missing file reads as an empty object, so a comparison fails cleanly; the order of keys in the
// file does not matter.
QJsonObject stored() { return QJsonDocument::fromJson(Files::read(Telegram::Bridge::file()).value_or("{}")).object(); }

// The bot argument is the path prefix with the token, such as "/bot1:a", so two bots can be
// answered side by side in one test. It covers the getMe check, the four calls that dress the bot,
// and the greeting.
void answerAll(LoopbackHttp& peer, const QByteArray& bot)
{
    peer.answer(bot + "/getMe", BotPeer::ok(QJsonObject{{"username", "vesk_bot"}}));
    for (const char* method : {"/setMyCommands", "/setMyName", "/setMyShortDescription", "/setMyDescription"})
        peer.answer(bot + method, BotPeer::ok(true));
    peer.answer(bot + "/sendMessage", BotPeer::ok(QJsonObject()));
}

}  // namespace

TEST(TelegramSetup, ARefusedTokenChangesNothing)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    // Kept as raw bytes, so that even a rewrite with the same content would show up at the end.
    const QByteArray before = R"({"token":"1:a","owner":5,"chat":5})";
    BotPeer::writeSettings(before);
    bot.peer.answer("/bot2:b/getMe", LoopbackHttp::Reply{401, R"({"ok":false,"description":"Unauthorized"})"});
    std::optional<std::optional<QString>> result;
    setUp(&bot.bridge(), "2:b", &result);
    ASSERT_TRUE(bot.until([&] { return result.has_value(); }));
    // The star removes the outer level only; what is compared is the inner optional, whose
    // emptiness means refused.
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(*Files::read(Telegram::Bridge::file()), before);
    EXPECT_TRUE(TestHome::logLines("telegram: ").isEmpty());
    // The one request is getMe. Nothing else is sent to a bot, and nothing is stored, until that
    // call has accepted the token.
    EXPECT_EQ(bot.peer.requests.size(), 1);
    EXPECT_TRUE(bot.peer.requests[0].body.isEmpty());
}

TEST(TelegramSetup, TheSameTokenKeepsTheOwnerAndGroupAndGreetsAgain)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a","owner":5,"owner_name":"@ana","chat":5,"session":"s","group":-9,"topics":{"m":3}})");
    answerAll(bot.peer, "/bot1:a");
    std::optional<std::optional<QString>> result;
    setUp(&bot.bridge(), "1:a", &result);
    ASSERT_TRUE(bot.until([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::optional<QString>("vesk_bot"));
    // Set-up with the token already stored keeps every field, the conversation and the group's
    // topics included.
    EXPECT_EQ(stored(), QJsonObject({{"token", "1:a"}, {"owner", 5}, {"owner_name", "@ana"}, {"chat", 5}, {"session", "s"},
                                     {"group", -9}, {"topics", QJsonObject{{"m", 3}}}}));
    // value(0) yields an empty request when none was sent, so a missing call shows as a mismatch
    // and not as an index out of range.
    EXPECT_EQ(BotPeer::body(bot.peer.requestsTo("/setMyName").value(0)), QJsonObject({{"name", Mirel::name()}}));
    EXPECT_EQ(BotPeer::body(bot.peer.requestsTo("/setMyShortDescription").value(0)).value("short_description").toString(),
              "Your own Claude, on your computer. Only its owner can talk to it.");
    const auto greetings = bot.peer.requestsTo("/sendMessage");
    ASSERT_EQ(greetings.size(), 1);
    EXPECT_EQ(BotPeer::body(greetings[0]).value("text").toString(), Telegram::Messages::hello());
    EXPECT_EQ(BotPeer::body(greetings[0]).value("chat_id").toInteger(), 5);
    // The switch was stored as off above, so it is set-up itself that turned it on.
    EXPECT_TRUE(bot.bridge().enabled());
    EXPECT_TRUE(bot.bridge().polling());
    EXPECT_EQ(bot.bridge().status(), "On");
    EXPECT_TRUE(Features::on(Feature::telegram));
    EXPECT_EQ(TestHome::logLines("telegram: set up"), QStringList{"telegram: set up @vesk_bot as " + Mirel::name()});
}

TEST(TelegramSetup, ANewTokenForgetsTheOldBotsOwnerSilently)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, true);
    BotPeer::writeSettings(R"({"token":"1:a","owner":5,"chat":5,"group":-9,"topics":{}})");
    answerAll(bot.peer, "/bot1:a");
    answerAll(bot.peer, "/bot2:b");
    bot.bridge().start();
    // The old bot must be at work before it is replaced; otherwise the test would not cover a
    // change of token on a running bridge.
    ASSERT_TRUE(bot.peer.waitForRequests(3));
    std::optional<std::optional<QString>> result;
    setUp(&bot.bridge(), "2:b", &result);
    // The result alone is not enough: the first getUpdates under the new token shows that polling
    // has moved over to the new bot.
    ASSERT_TRUE(bot.until([&] { return result.has_value() && !bot.peer.requestsTo("/bot2:b/getUpdates").isEmpty(); }));
    // The group and its topics go with the owner, since they belonged to the old bot. With no chat
    // left there is nobody to greet, so no message is sent.
    EXPECT_EQ(stored(), QJsonObject({{"token", "2:b"}}));
    EXPECT_TRUE(bot.peer.requestsTo("/sendMessage").isEmpty());
    EXPECT_EQ(bot.bridge().status(), "Waiting for the first message");
    EXPECT_TRUE(bot.bridge().polling());
}

TEST(TelegramSetup, DisconnectTrashesTheSettingsAndForgetOwnerWaitsForTheNextWriter)
{
    BotPeer bot;
    FakeTrash trash;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a","owner":5,"owner_name":"Ana","chat":5,"session":"s","group":-9,"topics":{}})");
    bot.bridge().forgetOwner();
    // Owner, owner name, chat and session go together, while the token and the group with its
    // topics stay. The bot remains set up and can take a new owner.
    EXPECT_EQ(stored(), QJsonObject({{"token", "1:a"}, {"group", -9}, {"topics", QJsonObject()}}));
    EXPECT_EQ(bot.bridge().status(), "Off");
    EXPECT_EQ(bot.bridge().ownerName(), std::nullopt);

    bot.bridge().disconnect();
    EXPECT_EQ(trash.trashed, QStringList{Telegram::Bridge::file()});
    EXPECT_EQ(bot.bridge().status(), "Not set up yet");
    EXPECT_FALSE(bot.bridge().enabled());
    // The switch stays stored as false. Were the key removed, a later owner would turn the bridge
    // on without the user asking.
    EXPECT_EQ(Defaults::shared().stored(Telegram::onKey), std::optional<bool>(false));
    EXPECT_EQ(TestHome::logLines("telegram: bot"), QStringList{"telegram: bot disconnected (its settings are in the Trash)"});
}

TEST(TelegramSetup, NewConversationDropsOnlyTheConversation)
{
    Owner owner;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a","owner":5,"chat":5,"session":"s"})");
    // Works on the stored file with no bridge built in this test; only "session" goes.
    Telegram::newConversation();
    EXPECT_EQ(stored(), QJsonObject({{"token", "1:a"}, {"owner", 5}, {"chat", 5}}));
}

TEST(TelegramClaim, OneCopyPollsABot)
{
    struct Case {
        const char* name;
        std::optional<FakeProcesses::Process> process;  // what runs under the claimed id
        bool waits;
    };
    // The claim is honoured only if the process under its id runs this same program, so the test
    // uses its own executable path for the other copy.
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    // An id that no longer runs, or that now belongs to another program, leaves a stale claim,
    // which the bridge takes over. Only the last row makes it wait.
    const Case cases[] = {
        {"a dead id", std::nullopt, false},
        {"another program", FakeProcesses::Process{"1", QByteArray("/usr/bin/other"), std::nullopt}, false},
        {"another copy", FakeProcesses::Process{"1", self, std::nullopt}, true},
    };
    for (const Case& c : cases) {
        BotPeer bot;
        FakeProcesses processes;
        Defaults::shared().set(Telegram::onKey, true);
        BotPeer::writeSettings(R"({"token":"77:a","owner":5,"chat":5})");
        answerAll(bot.peer, "/bot77:a");
        // The file name carries the part of the token before the colon: "77:a" gives
        // telegram-poller-77.json, so each bot has its own claim.
        const QString claim = QDir(Flavor::data()).filePath("telegram-poller-77.json");
        const qint64 other = 4242;
        // For the dead id nothing is added, so the fake list knows no process 4242.
        if (c.process) processes.add(other, *c.process);
        Files::writeAtomic(claim, R"({"pid":4242,"app":"Vesk Beta"})");
        bot.bridge().start();
        if (!c.waits) {
            EXPECT_TRUE(bot.bridge().polling()) << c.name;
            // Taking over rewrites the claim with our own process id, and stop() then removes it.
            EXPECT_EQ(Json::parseObject(*Files::read(claim))->value("pid").toInteger(), ::getpid()) << c.name;
            bot.bridge().stop();
            EXPECT_FALSE(QFile::exists(claim)) << c.name;
            continue;
        }
        EXPECT_FALSE(bot.bridge().polling());
        EXPECT_EQ(bot.bridge().status(), "Vesk Beta is answering this bot. Quit it to answer here.");
        EXPECT_EQ(TestHome::logLines("telegram: Vesk"), QStringList{"telegram: Vesk Beta is polling this bot; waiting"});
        // The waiting bridge looks again within 15 seconds of fake time. The first look still
        // finds the other copy; the second comes after it has ended and starts polling.
        bot.timers.advance(15000);
        EXPECT_FALSE(bot.bridge().polling());
        processes.end(other);
        bot.timers.advance(15000);
        EXPECT_TRUE(bot.bridge().polling());
        // A claim that is not ours stays when we stop.
        Files::writeAtomic(claim, R"({"pid":4243,"app":"Vesk"})");
        bot.bridge().stop();
        EXPECT_TRUE(QFile::exists(claim));
    }
}

TEST(TelegramSetup, TheProgramsSetUpCallReachesTheBotApi)
{
    BotPeer bot;
    Telegram::setStandInForTesting(std::nullopt);
    Defaults::shared().set(Telegram::onKey, false);
    answerAll(bot.peer, "/bot9:z");
    std::optional<std::optional<QString>> answer;
    Telegram::setUp("9:z", [&](const std::optional<QString>& name) { answer = name; });
    ASSERT_TRUE(bot.until([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::optional<QString>("vesk_bot"));
    EXPECT_TRUE(Telegram::configured());
    EXPECT_TRUE(Telegram::enabled());
    EXPECT_EQ(Telegram::status(), "Waiting for the first message");
    EXPECT_EQ(Telegram::botName(), std::optional<QString>("vesk_bot"));
    // Set-up switched the shared bridge on, so it is stopped while the fake Bot API still exists.
    Telegram::shared().stop();
}

TEST(TelegramSetup, ThePersonaWizardsTokenStepAsksTheBotApi)
{
    BotPeer bot;
    Telegram::setStandInForTesting(std::nullopt);
    Defaults::shared().set(Telegram::onKey, false);
    EngineRoot root;
    AgentStore store{TestHome::dataFolder(), root.path()};
    store.claude().setSearch({{}, {}, 5000});
    const QString token = QStringLiteral("12345:") + QString(30, u'A');
    const QByteArray path = "/bot" + token.toLatin1();
    bot.peer.answer(path + "/getMe", LoopbackHttp::Reply{401, R"({"ok":false,"description":"Unauthorized"})"});
    MirelSetupModel wizard(store);
    wizard.setToken(token);
    wizard.use();
    // use() returns before the Bot API has answered; checking() turns false once the answer is in.
    ASSERT_TRUE(bot.until([&] { return !wizard.checking(); }));
    EXPECT_EQ(wizard.problem(), MirelSetupModel::refusedText());
    EXPECT_FALSE(Telegram::configured());

    // The same path now accepts the token, so the same wizard can try again without being given it
    // anew, and the earlier problem has to clear.
    answerAll(bot.peer, path);
    wizard.use();
    ASSERT_TRUE(bot.until([&] { return !wizard.checking(); }));
    EXPECT_EQ(wizard.problem(), std::nullopt);
    EXPECT_EQ(wizard.bot(), std::optional<QString>("vesk_bot"));
    EXPECT_TRUE(Telegram::configured());
    EXPECT_EQ(Telegram::status(), "Waiting for the first message");
    Telegram::shared().stop();
}
