#include "shell/SettingsEntriesLive.h"

#include "platform/Defaults.h"
#include "settings/SettingsEntries.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

// Until the screenshot keys land, their label follows the stored keys, so the
// settings and the tray name what "Keys" picked.
TEST(SettingsEntriesLive, TheKeysLabelNamesTheStoredKeys)
{
    SettingsEntriesLive::install();
    const SettingsEntries& e = SettingsEntries::shared();
    EXPECT_EQ(e.keysLabel(), "Meta+Alt");
    Defaults::shared().setInteger("highlight.keys", 0x180000);
    EXPECT_EQ(e.keysLabel(), "Ctrl+Alt");
    Defaults::shared().setInteger("highlight.keys", 0);
    EXPECT_EQ(e.keysLabel(), "none");
    EXPECT_FALSE(e.canCapture());
    EXPECT_TRUE(TestHome::readLog().contains("screenshot keys: not built in\n"));
}
