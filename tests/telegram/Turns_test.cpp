// The day's turn count and its one warning, against a fake Bot API on the fake clock.
#include "BotPeer.h"

#include "platform/Defaults.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "telegram/Telegram.h"

#include <gtest/gtest.h>

TEST(TelegramTurns, TheHundredAndFiftiethTurnOfAUtcDayIsWarnedOnce)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a","owner":111,"chat":111})");
    bot.peer.answer("/bot1:a/sendMessage", BotPeer::ok(QJsonObject()));
    // 23:30 in Paris is 22:30 UTC: the count belongs to that UTC day.
    bot.clock.set(QDateTime(QDate(2026, 3, 2), QTime(23, 30)));
    Defaults::shared().set(Telegram::dayKey, QStringLiteral("2026-03-02"));
    Defaults::shared().set(Telegram::turnsKey, 148);
    bot.bridge().turns().countTurn();  // the 149th
    EXPECT_TRUE(bot.peer.requestsTo("/sendMessage").isEmpty());
    bot.bridge().turns().countTurn();  // the 150th
    bot.bridge().turns().countTurn();  // the 151st
    ASSERT_TRUE(bot.peer.waitForRequests(1));
    EXPECT_FALSE(bot.peer.waitForRequests(2, 100));
    const QJsonObject sent = BotPeer::body(bot.peer.requestsTo("/sendMessage")[0]);
    EXPECT_TRUE(sent.value("text").toString().startsWith("Heads up: that's 150 messages today. Claude plans are for ordinary"));
    EXPECT_EQ(sent.value("chat_id").toInteger(), 111);
    EXPECT_EQ(TestHome::logLines("telegram: busy"), QStringList{"telegram: busy day (150 turns)"});
    EXPECT_EQ(Defaults::shared().get(Telegram::turnsKey), 151);

    // Past midnight in Paris the UTC day is still the same; an hour later it is not.
    bot.clock.advance(3600);
    bot.bridge().turns().countTurn();
    EXPECT_EQ(Defaults::shared().get(Telegram::turnsKey), 152);
    bot.clock.advance(3600);
    bot.bridge().turns().countTurn();
    EXPECT_EQ(Defaults::shared().get(Telegram::dayKey), "2026-03-03");
    EXPECT_EQ(Defaults::shared().get(Telegram::turnsKey), 1);
}
