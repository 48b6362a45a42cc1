/*
 * Checks that an Agent compares and hashes by value, mission included, and how title() picks its
 * text: the mission's title if there is one, otherwise the name with capitals, with "chat" as a
 * special case that reads the shared defaults.
 */
#include "agents/Agent.h"
#include "agents/Mission.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(Agent, ComparesAllFieldsAndTitles)
{
    Mission a, b;
    a.title = QStringLiteral("Alpha");
    b.title = QStringLiteral("Beta");
    const Agent one{"mission-x", "person.crop.circle", "", "/d/mission-x", a};
    const Agent two{"mission-x", "person.crop.circle", "", "/d/mission-x", b};
    EXPECT_NE(one, two);
    EXPECT_EQ(one, (Agent{"mission-x", "person.crop.circle", "", "/d/mission-x", a}));
    EXPECT_EQ(qHash(one), qHash(Agent{"mission-x", "person.crop.circle", "", "/d/mission-x", a}));

    EXPECT_EQ(one.title(), QStringLiteral("Alpha"));
    EXPECT_EQ((Agent{"scout report", "", "", "", {}}).title(), QStringLiteral("Scout Report"));
    EXPECT_EQ((Agent{"chat", "", "", "", {}}).title(), QStringLiteral("Mirel"));
    // Set only after the check for "Mirel", which needs the name unset; the spaces around it must
    // be trimmed.
    Defaults::shared().setText(QStringLiteral("mirel.name"), QStringLiteral(" Ada "));
    EXPECT_EQ((Agent{"chat", "", "", "", {}}).title(), QStringLiteral("Ada"));
}
