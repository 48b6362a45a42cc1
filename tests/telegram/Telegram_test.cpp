// The Telegram bridge as the program sees it, and the stand-in tests put in its place.
#include "telegram/Telegram.h"

#include "platform/Defaults.h"
#include "support/LogLines.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

TEST(Telegram, WithoutABotItAnswersAsABridgeWithoutOne)
{
    Telegram::setStandInForTesting(std::nullopt);
    EXPECT_FALSE(Telegram::configured());
    EXPECT_FALSE(Telegram::enabled());  // no owner, no switch stored
    EXPECT_EQ(Telegram::status(), "Off");
    EXPECT_EQ(Telegram::botName(), std::nullopt);
    EXPECT_EQ(Telegram::ownerName(), std::nullopt);
    EXPECT_EQ(Telegram::businessID(), std::nullopt);
    // Switched on without a bot, it says so.
    Telegram::setEnabled(true);
    EXPECT_TRUE(Telegram::enabled());
    EXPECT_EQ(Telegram::status(), "Not set up yet");
    EXPECT_EQ(TestHome::logLines("telegram: "), QStringList{"telegram: no token"});
}

TEST(Telegram, TheSwitchesAreStoredUnderTheirKeysWithTheirFallbacks)
{
    struct Case {
        SettingKey<bool> key;
        const char* name;
        bool fallback;
    };
    const Case cases[] = {
        {Telegram::onKey, "telegram.on", false},          {Telegram::digestsKey, "telegram.digests", false},
        {Telegram::briefsKey, "telegram.briefs", true},   {Telegram::draftsKey, "mirel.drafts", true},
        {Telegram::keepAwakeKey, "mirel.keepAwake", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key.key(), c.name);
        EXPECT_EQ(Defaults::shared().get(c.key), c.fallback) << c.name;
    }
    Telegram::setEnabled(false);
    EXPECT_EQ(Defaults::shared().stored(Telegram::onKey), std::optional<bool>(false));
}

TEST(Telegram, AStandInAnswersWhatTheTestSetsUp)
{
    Telegram::StandIn bridge;
    bridge.configured = true;
    bridge.enabled = false;
    bridge.botName = "vesk_bot";
    bridge.status = "Waiting for the first message";
    bridge.ownerName = "Ana";
    bridge.businessID = "biz-1";
    Telegram::setStandInForTesting(bridge);
    EXPECT_TRUE(Telegram::configured());
    EXPECT_FALSE(Telegram::enabled());
    EXPECT_EQ(Telegram::status(), "Waiting for the first message");
    EXPECT_EQ(Telegram::botName(), std::optional<QString>("vesk_bot"));
    EXPECT_EQ(Telegram::ownerName(), std::optional<QString>("Ana"));
    EXPECT_EQ(Telegram::businessID(), std::optional<QString>("biz-1"));
    // The switch reaches the stand-in as well as the settings.
    Telegram::setEnabled(true);
    EXPECT_TRUE(Telegram::enabled());
    EXPECT_TRUE(Defaults::shared().get(Telegram::onKey));

    // The older two-field form still means an enabled bridge with that bot.
    Telegram::setStandInForTesting(Telegram::StandIn{true, QString("bot")});
    EXPECT_TRUE(Telegram::enabled());
    EXPECT_FALSE(Telegram::configured());
    EXPECT_EQ(Telegram::status(), "Off");
    // Without the stand-in, the bridge answers again: no bot, nothing started.
    Telegram::setStandInForTesting(std::nullopt);
    EXPECT_FALSE(Telegram::configured());
    EXPECT_EQ(Telegram::botName(), std::nullopt);
    EXPECT_EQ(Telegram::status(), "Off");
}
