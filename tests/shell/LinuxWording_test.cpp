// Texts the user reads, and the prompts the engine gets, speak of this computer,
// its tray menu and the desktop's settings: no other platform's names for them.
#include "agents/AbilityGroup.h"
#include "app/Permissions.h"
#include "claudeapp/DockTiles.h"
#include "claudeapp/Highlighter.h"
#include "phone/OlvekPairModel.h"
#include "settings/DataPanes.h"
#include "settings/MacAccess.h"
#include "settings/PaneTexts.h"
#include "settings/view/ToolboxPane.h"
#include "setup/WelcomeModel.h"
#include "support/FakeAlerts.h"
#include "support/FakePermissionProbe.h"
#include "telegram/Bridge.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// Gathers the texts from the places that make them, models, static functions and an alert, then
// holds them against one pattern of foreign names. A new text joins the check as one more row of
// the table.
TEST(LinuxWording, TextsNameThisComputerItsTrayMenuAndTheDesktopsSettings)
{
    FakePermissionProbe probe;
    Permissions permissions(probe);
    WelcomeModel welcome(permissions);
    QString screenHint, screenTitle;
    // The row is found by its id. With no row of the id "screen" both strings would stay empty,
    // and the emptiness check below would fail.
    for (const WelcomeModel::Row& row : welcome.rows())
        if (row.id == "screen") screenHint = row.hint, screenTitle = row.title;

    QString mailTool;
    for (const AbilityGroup& group : AbilityGroup::all())
        if (group.id == "mail") mailTool = group.detail;

    FakeAlerts alerts;
    alerts.answerWith(1);  // Not Now
    Highlighter::shared().tellNeed();
    // Stops here unless exactly one alert came, because the table and the last checks read
    // shown().first(), which needs a list that is not empty.
    ASSERT_EQ(alerts.shown().size(), 1);

    struct Case {
        const char* where;
        QString text;
    } cases[] = {
        {"welcome's screen hint", screenHint},
        {"welcome's screen row", screenTitle},
        {"welcome's note", WelcomeModel::note()},
        {"features footer", PaneTexts::featuresFooter()},
        {"version help", PaneTexts::versionHelp()},
        {"toolbox's introduction", ToolboxPane::introduction()},
        {"chief of staff's footer", DataPanes::chiefFooter()},
        {"mail not reached", MacAccess::unreachable()},
        {"mail denied", MacAccess::deniedNote()},
        {"alert buttons", alerts.shown().first().buttons.join(" | ")},
        {"dock's screenshot tip", DockTiles::screenshotTip},
        {"numbering help", PaneTexts::numberHelp()},
        {"pair window's test call", OlvekPairModel::testCallLine()},
        {"the bot's prompt", Telegram::Bridge::prompt()},
        {"person form's mail tool", mailTool},
    };
    // Matching is case-sensitive: "Mail" is refused as a program's name, while "your mail program"
    // passes. The word bounds keep "Mac" from matching inside a longer word such as "Machine".
    static const QRegularExpression other(
        QStringLiteral("\\bMac\\b|Apple|menu bar|System Settings|private window picker|iPhone Simulator|App Store|"
                       "Input Monitoring|System Audio|\\bMail\\b"));
    for (const Case& c : cases) {
        // An empty text holds no foreign name, so the pattern alone would let it pass.
        EXPECT_FALSE(c.text.isEmpty()) << c.where;
        EXPECT_FALSE(other.match(c.text).hasMatch()) << c.where << ": " << c.text.toStdString();
    }
    EXPECT_EQ(alerts.shown().first().buttons, (QStringList{"Open Desktop Settings", "Not Now"}));
    EXPECT_TRUE(OlvekPairModel::testCallLine().contains("from your computer"));
    EXPECT_TRUE(mailTool.contains("your mail program")) << mailTool.toStdString();
}
