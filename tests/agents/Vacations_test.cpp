/*
 * Checks how a vacation is kept as one line in an agent's "done" marker, read back as an away
 * state and ended when its time comes. Sending writes the marker, with or without an end time, and
 * ending removes it. The tests use a fake clock set to 9:00 on 10 March 2026, so which vacations
 * are due does not depend on the day of the run.
 */
#include "agents/AgentStore.h"
#include "agents/MissionState.h"
#include "agents/Vacations.h"
#include "base/Files.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
QDateTime atVacations(int day, int h, int m)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m), Qt::LocalTime);
}
}  // namespace

TEST(Vacations, SendingWritesTheMarkerOverAnyOther)
{
    FakeClock clock(atVacations(10, 9, 0));
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-x", {{"title", "X"}});
    data.agentFile("mission-x", "done", "paused\n");
    const Agent agent = data.record("mission-x");
    const QString marker = data.agentDir("mission-x") + "/done";

    EXPECT_TRUE(Vacations::send(agent, atVacations(15, 12, 30)));
    EXPECT_EQ(Files::read(marker), QByteArray("vacation until 2026-03-15T12:30:00\n"));
    EXPECT_EQ(MissionState::away(agent), (MissionState::Away{atVacations(15, 12, 30)}));
    // The 15th of March 2026 is a Sunday, five days after the fake clock's date.
    EXPECT_EQ(MissionState::vacationLabel(*MissionState::away(agent)), QString::fromUtf8("\xF0\x9F\x8F\x96\xEF\xB8\x8F On vacation until Sun"));

    // Through the store, with no end.
    AgentStore store(TestHome::dataFolder(), TestHome::path() + "/no-engine");
    store.setVacation(agent, std::nullopt);
    EXPECT_EQ(Files::read(marker), QByteArray("vacation\n"));
    EXPECT_EQ(MissionState::away(agent), MissionState::Away{});
}

// The row with an end equal to the clock's 09:00 comes back, while 09:01 stays away, so the end
// itself counts as due. An open vacation, an unreadable end and the other marker words leave the
// file in place.
TEST(Vacations, EndOnlyThoseWhoseTimeHasCome)
{
    FakeClock clock(atVacations(10, 9, 0));
    DataFolder data;
    struct Row {
        const char* name;
        QByteArray marker;
        bool back;
    } rows[] = {
        {"mission-past", "vacation until 2026-03-09T18:00:00\n", true},
        {"mission-now", "vacation until 2026-03-10T09:00:00\n", true},
        {"mission-later", "vacation until 2026-03-10T09:01:00\n", false},
        {"mission-open", "vacation\n", false},
        {"mission-paused", "paused\n", false},
        {"mission-unreadable-end", "vacation until someday\n", false},
        {"mission-archived", "archived\n", false},
    };
    QList<Agent> agents;
    for (const Row& row : rows) {
        data.mission(row.name, {{"title", row.name}});
        data.agentFile(row.name, "done", row.marker);
        agents << data.record(row.name);
    }
    // An agent with no marker must not be reported as back.
    data.mission("mission-active", {{"title", "Active"}});
    agents << data.record("mission-active");

    QStringList back;
    for (const Agent& a : Vacations::end(agents, clock.now())) back << a.name;
    EXPECT_EQ(back, QStringList({"mission-past", "mission-now"}));
    for (const Row& row : rows)
        EXPECT_EQ(QFile::exists(data.agentDir(row.name) + "/done"), !row.back) << row.name;
    // A second pass finds nothing, because the due markers are already gone.
    EXPECT_TRUE(Vacations::end(agents, clock.now()).isEmpty());
}
