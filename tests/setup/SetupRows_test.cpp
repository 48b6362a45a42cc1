#include "setup/SetupRows.h"

#include "settings/PaneTexts.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

// The texts that send the user back to the setup checklist name a way in the
// edition has: ostrilla's Help menu, the tray menu in the editions that live there.
TEST(SetupRows, TextsPointToTheChecklistWhereTheEditionHasIt)
{
    struct Case { const char* edition; const char* hint; const char* uv; } cases[] = {
        {"ostrilla", "This list is always in Help › Setup Checklist…",
         "Kokoro runs with uv, which isn't on this computer yet. Help › Setup Checklist… shows how to get it."},
        {"tromble", "This list is always in the tray menu › Setup Checklist…",
         "Kokoro runs with uv, which isn't on this computer yet. The tray menu › Setup Checklist… shows how to get it."},
        {"tavlin", "This list is always in the tray menu › Setup Checklist…",
         "Kokoro runs with uv, which isn't on this computer yet. The tray menu › Setup Checklist… shows how to get it."},
    };
    for (const Case& c : cases) {
        TestHome::resetProcessState();
        qputenv("VESK_FLAVOR", c.edition);
        EXPECT_EQ(SetupRows::hint(), QString::fromUtf8(c.hint)) << c.edition;
        EXPECT_EQ(PaneTexts::uvMissing(), QString::fromUtf8(c.uv)) << c.edition;
    }
}
