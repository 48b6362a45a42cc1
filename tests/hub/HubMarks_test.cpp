// What the hub marks read while it shows a selection.
#include "hub/HubMarks.h"
#include "agents/AgentStore.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <gtest/gtest.h>

namespace {

// One hour after the newest run below, so the runs lie in the recent past.
const QDateTime marksNow(QDate(2026, 3, 10), QTime(12, 0, 0));

}  // namespace

// No selection marks the newest conversation alone, a chat marks itself, and a mission marks all
// its runs that reported. An id that is gone, or a page such as briefs, marks nothing.
TEST(HubMarks, RunsToMarkFollowTheSelection)
{
    FakeClock clock{marksNow};
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-110000-a", "Newest");
    data.chatRun("chat", "20260309-110000-b", "Older");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    data.run("mission-news", "20260310-100000-p").report("pull");
    data.run("mission-news", "20260310-110000-q").report("pull");
    AgentStore& store = data.store();
    // Sorted ids keep the checks free of the order in which runsToMark returns the runs.
    auto ids = [&](const std::optional<HubSelection>& selection) {
        QStringList out;
        // The leading colons are needed: the test body is a member of a class derived from
        // testing::Test, whose own Run would be found first.
        for (const ::Run& r : HubMarks::runsToMark(store, selection)) out << r.id;
        out.sort();
        return out;
    };
    EXPECT_EQ(ids(std::nullopt), QStringList{"20260310-110000-a"});
    EXPECT_EQ(ids(HubSelection::chat("20260309-110000-b")), QStringList{"20260309-110000-b"});
    EXPECT_EQ(ids(HubSelection::chat("gone")), QStringList());
    EXPECT_EQ(ids(HubSelection::mission("mission-news")), (QStringList{"20260310-100000-p", "20260310-110000-q"}));
    EXPECT_EQ(ids(HubSelection::mission("mission-gone")), QStringList());
    EXPECT_EQ(ids(HubSelection::briefs()), QStringList());
}
