/*
 * Checks how the model and effort settings are looked up, by role and by mission member. A role's
 * values come from the text stored under "model.<role>" and "effort.<role>" in a Defaults store,
 * and modelArgs turns the model into command-line arguments. A member's values come from the
 * mission's own record instead, through static calls that take an Agent. In both cases a value
 * that isn't set comes back as an empty optional.
 */
#include "agents/Agent.h"
#include "agents/RoleSettings.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <gtest/gtest.h>

TEST(RoleSettings, ModelAndEffortForARole)
{
    auto& defaults = Defaults::shared();
    // Needs a shared store without "model.agents", so it has to run before the first setText
    // below.
    EXPECT_FALSE(RoleSettings::shared().model("agents"));
    EXPECT_TRUE(RoleSettings::shared().modelArgs("agents").isEmpty());

    // Empty text counts as not set, so no "--model" with an empty value after it is produced.
    defaults.setText("model.agents", "");
    EXPECT_FALSE(RoleSettings::shared().model("agents"));
    EXPECT_TRUE(RoleSettings::shared().modelArgs("agents").isEmpty());

    defaults.setText("model.agents", " claude-big ");
    EXPECT_EQ(RoleSettings::shared().model("agents"), QStringLiteral(" claude-big "));  // used as stored
    EXPECT_EQ(RoleSettings::shared().modelArgs("agents"), (QStringList{"--model", " claude-big "}));
    EXPECT_TRUE(RoleSettings::shared().modelArgs("chat").isEmpty());

    defaults.setInteger("model.chat", 4);  // not text: not set
    EXPECT_FALSE(RoleSettings::shared().model("chat"));

    // "model.chat" still holds the integer 4 here: the effort is read under its own key, whatever
    // the model's holds.
    defaults.setText("effort.chat", "high");
    EXPECT_EQ(RoleSettings::shared().effort("chat"), QStringLiteral("high"));
    defaults.setText("effort.chat", "");
    EXPECT_FALSE(RoleSettings::shared().effort("chat"));
}

TEST(RoleSettings, ModelAndEffortOfAMissionMember)
{
    DataFolder data;
    // Two satellites share a name but differ in values, which shows which one wins. "other" has no
    // values of its own, so a fallback to the mission's "m0" would show.
    data.mission("mission-news", {{"title", "News"}, {"model", "m0"}, {"effort", "low"},
                                  {"satellites", QJsonArray{QJsonObject{{"name", "scout"}, {"model", "m1"}, {"effort", "e1"}},
                                                            QJsonObject{{"name", "scout"}, {"model", "m2"}, {"effort", "e2"}},
                                                            QJsonObject{{"name", "other"}}}}});
    data.mission("mission-solo", {{"title", "Solo"}});
    data.agent("helper");
    const Agent news = data.record("mission-news");
    const Agent solo = data.record("mission-solo");
    const Agent helper = data.record("helper");

    EXPECT_EQ(RoleSettings::model(news), QStringLiteral("m0"));
    EXPECT_EQ(RoleSettings::effort(news, std::nullopt), QStringLiteral("low"));
    EXPECT_EQ(RoleSettings::model(news, QStringLiteral("scout")), QStringLiteral("m1"));  // the first of that name
    EXPECT_EQ(RoleSettings::effort(news, QStringLiteral("scout")), QStringLiteral("e1"));
    // A satellite without a model gets none; the mission's "m0" is not inherited.
    EXPECT_FALSE(RoleSettings::model(news, QStringLiteral("other")));
    EXPECT_FALSE(RoleSettings::model(news, QStringLiteral("nobody")));
    EXPECT_FALSE(RoleSettings::model(solo, QStringLiteral("scout")));
    EXPECT_FALSE(RoleSettings::model(solo));
    EXPECT_FALSE(RoleSettings::model(helper));
    EXPECT_FALSE(RoleSettings::effort(helper, QStringLiteral("scout")));
}

TEST(RoleSettings, ReadsTheSettingsItIsGivenAtEveryCall)
{
    Defaults mine(TestHome::path() + "/other-settings.json");
    // Built while its store has no values yet, so the answers below can't come from a copy taken
    // here.
    const RoleSettings roles(mine);
    Defaults::shared().setText("model.agents", "from-shared");
    EXPECT_FALSE(roles.model("agents"));  // only the store it was given

    mine.setText("model.agents", "m1");
    mine.setText("effort.agents", "low");
    EXPECT_EQ(roles.model("agents"), QStringLiteral("m1"));
    EXPECT_EQ(roles.effort("agents"), QStringLiteral("low"));
    EXPECT_EQ(roles.modelArgs("agents"), (QStringList{"--model", "m1"}));

    mine.setText("model.agents", "m2");  // a change applies to the next request
    EXPECT_EQ(roles.modelArgs("agents"), (QStringList{"--model", "m2"}));
    // The bool replaces the text "m2" under the same key, and a value that isn't text yields no
    // arguments.
    mine.setBool("model.agents", true);
    EXPECT_TRUE(roles.modelArgs("agents").isEmpty());
    mine.remove("effort.agents");
    EXPECT_FALSE(roles.effort("agents"));
}
