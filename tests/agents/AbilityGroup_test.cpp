/*
 * Checks the user-facing texts of the rows from AbilityGroup::all(): neither a title nor a detail
 * may match the listed foreign platform names, and two details are pinned word for word.
 */
#include "agents/AbilityGroup.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(AbilityGroup, TheRowsNameThisComputerAndItsOwnServices)
{
    // What the rows say on Linux: no other platform's machine or frameworks.
    const QRegularExpression foreign("\\bMac\\b|Apple|EventKit|MapKit|Core Location");
    for (const AbilityGroup& g : AbilityGroup::all()) {
        EXPECT_FALSE(foreign.match(g.title).hasMatch()) << g.title.toStdString();
        EXPECT_FALSE(foreign.match(g.detail).hasMatch()) << g.detail.toStdString();
    }
    const auto detail = [](const char* id) {
        for (const AbilityGroup& g : AbilityGroup::all())
            if (g.id == id) return g.detail;
        // An unknown id gives an empty text, so a row that went missing fails the comparison
        // below.
        return QString();
    };
    EXPECT_EQ(detail("location"), "Your location (GeoClue) and map search: places nearby, travel times.");
    EXPECT_EQ(detail("calendar"), "Reads the calendars on this computer: events, free time.");
}
