// The render mode's team chat family: each name leaves the shared chat state
// as its words say, chosen from the data on disk; the program draws the window
// at the sizes the name gives.
#include "teamchat/view/TeamChatScene.h"

#include "agents/People.h"
#include "base/Files.h"
#include "base/Proc.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/TeamListStyle.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Missions in title order: Alpha (no members), Beta (members), Gamma; a
// meeting, a group chat and a one-to-one chat. Written, never read before the scene.
void layOut(DataFolder& data)
{
    data.agent("chat").agent("person-ann").agent("person-bo");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    // Written as Gamma, Beta, Alpha, so a scene that took the missions in the order of writing
    // would not find Alpha first.
    data.mission("mission-g", QJsonObject{{"title", "Gamma"}});
    data.mission("mission-b", QJsonObject{{"title", "Beta"}, {"satellites", QJsonArray{ChatData::satellite("hn")}}});
    data.mission("mission-a", QJsonObject{{"title", "Alpha"}});
    DataFolder::RunFolder board = data.run("chat", "20260310-070000", "Board");
    board.status("done").kind("board").file("agenda", "Roadmap\n");
    // The first two runs have different agents but one group id, so they make up one group chat.
    // The third has no group and is the one-to-one chat, known by its run id.
    for (const auto& [agent, id, party, group] :
         QList<std::tuple<QString, QString, QString, QString>>{{"person-ann", "20260309-090000", "person:ann", "group-0000000a"},
                                                               {"person-bo", "20260309-090001", "person:bo", "group-0000000a"},
                                                               {"person-bo", "20260308-090000", "person:bo", ""}}) {
        DataFolder::RunFolder r = data.run(agent, id, "Hi");
        // The dm file holds the party's key and a line end; the group file below is written
        // without one, and not at all for the chat of two.
        r.status("done").kind("dm").file("dm", (party + "\n").toUtf8());
        if (!group.isEmpty()) r.file("group", group.toUtf8());
    }
}

}  // namespace

TEST(TeamChatScene, NamesLeaveTheStateTheirWordsSay)
{
    DataFolder data(TestHome::dataFolder());
    layOut(data);
    // apply() has to read the folder itself. Refreshing the store here would hide a scene that
    // forgets to.
    AgentStore& store = AgentStore::shared();  // not refreshed: the scene does it
    TeamChatState& state = TeamChat::state();

    auto apply = [&](const QString& name) { return TeamChatScene::apply(name, store, state); };

    EXPECT_EQ(apply("teamchat").size, QSize(1100, 720));
    EXPECT_EQ(state.selected(), ChatID::mirel());

    // The parts between the colons add up: the chat, its pane, the short thread and the width.
    // Only the width changes, 1100 to 1400, and the height stays 720.
    const TeamChatScene::Drawn wide = apply("teamchat:first:profile:short:w=1400");
    EXPECT_FALSE(wide.emoji);
    EXPECT_EQ(wide.size, QSize(1400, 720));
    EXPECT_EQ(state.selected(), ChatID::mission("mission-a"));
    EXPECT_EQ(state.pane(), TeamChatState::Pane::profile);
    EXPECT_EQ(state.queue().shown().value(ChatID::mission("mission-a")), 8);

    // Alpha comes first by title but has no satellites, so the first team is Beta.
    apply("teamchat:team");
    EXPECT_EQ(state.selected(), ChatID::mission("mission-b"));
    apply("teamchat:meeting");
    EXPECT_EQ(state.selected(), ChatID::meeting("20260310-070000"));
    // The chat is known by the group id its two runs share, not by the id of either run.
    apply("teamchat:groupdm");
    EXPECT_EQ(state.selected(), ChatID::dm("group-0000000a"));
    // The two newer runs belong to the group and are passed over, which leaves the oldest one.
    apply("teamchat:dm1");
    EXPECT_EQ(state.selected(), ChatID::dm("20260308-090000"));

    // The empty part between the two colons is skipped, and the word after it still counts.
    EXPECT_TRUE(apply("teamchat:mirel::emoji").emoji);
    EXPECT_EQ(apply("teamchat:mirel:emoji").size, QSize(340, 330));

    // An id given with dm= is taken as it stands: no chat abc is laid out on disk.
    apply("teamchat:dm=abc:quote");
    EXPECT_EQ(state.selected(), ChatID::dm("abc"));
    ASSERT_TRUE(state.quote().contains(ChatID::dm("abc")));
    EXPECT_EQ(state.quote().value(ChatID::dm("abc")).from, "Lead");

    // A first word that is not a known one is taken as a mission's id, even if there is no such
    // mission.
    apply("teamchat:x:list-cards");
    EXPECT_EQ(state.look().listStyle(), TeamListStyle::messages);
    EXPECT_EQ(state.selected(), ChatID::mission("x"));
    // When a part is given twice the last one wins, so the search is two.
    apply("teamchat:x:list-slack:q=one:q=two");
    EXPECT_EQ(state.look().listStyle(), TeamListStyle::slack);
    EXPECT_EQ(state.form().pickSearch(), "two");
    apply("teamchat:mirel:style-apple:react");
    EXPECT_EQ(state.look().reactionStyle(), TeamReactionStyle::apple);
    EXPECT_EQ(TeamReactions::preview(), (QStringList{"❤️", "👍"}));
    // An unknown style falls back to slack. The call before left apple, so the change can be seen.
    apply("teamchat:mirel:style-nothing");
    EXPECT_EQ(state.look().reactionStyle(), TeamReactionStyle::slack);

    apply("teamchat:mirel:queued");
    EXPECT_EQ(state.queue().queued().value(ChatID::mirel()).value(0).text, "and what did r/ClaudeAI say today?");
    apply("teamchat:mirel:advanced");
    EXPECT_EQ(state.card(), "mirel");
    apply("teamchat:mirel:group");
    EXPECT_EQ(state.form().picks(), (QStringList{"mission-a", "mission-b", "mission-g"}));
    // The first two picks come from the missions on disk; the third is fixed and names a mission
    // that layOut() does not write.
    apply("teamchat:mirel:chips");
    EXPECT_EQ(state.form().picks(), (QStringList{"mission-a", "mission-b", "mission-ai-agents/hn"}));
    EXPECT_EQ(state.form().chipPicked(), "mission-ai-agents/hn");
    EXPECT_EQ(state.form().pickSearch(), "red");
    apply("teamchat:mirel:repin");
    EXPECT_EQ(state.look().listStyle(), TeamListStyle::sections);
    EXPECT_EQ(state.look().pins(), (QStringList{"mission:mission-check-heartbeat", "mirel"}));
    EXPECT_EQ(state.selected()->kind, ChatID::Kind::mission);
    EXPECT_TRUE(state.selected()->value.startsWith("mission-usps-package-"));

    // No meeting opens nothing: the actions act on the chat selected before.
    state.open(ChatID::mirel());
    // The store has already seen this meeting, so the checks below hold only if apply() reads the
    // disk again.
    QDir(data.runsDir("chat") + "/20260310-070000").removeRecursively();
    apply("teamchat:meeting:mention");
    EXPECT_EQ(state.selected(), ChatID::mirel());
    EXPECT_EQ(state.draft(ChatID::mirel()), "@");
    // A width that is not a number is passed over and the next one counts.
    EXPECT_EQ(apply("teamchat:mirel:w=abc:w=900").size, QSize(900, 720));
}

TEST(TeamChatScene, TheProgramDrawsTheWindowAtTheNamedSize)
{
    DataFolder data(TestHome::dataFolder());
    layOut(data);
    data.run("chat", "20260310-090000", "Morning").status("done");
    ProcOptions options;
    // Lets the program draw without a display. It runs as a process of its own, so what this
    // test's process holds in memory does not reach it; only the name and the files do.
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    // A minute for each picture, not for all of them together.
    options.timeoutMs = 60000;
    const QString folder = TestHome::path() + "/renders";
    QDir().mkpath(folder);
    const struct {
        QString name;
        QSize size;
    } cases[]{{"teamchat", {1100, 720}}, {"teamchat:first:profile:short:w=1400-dark", {1400, 720}},
              // The new-chat and group panes, in both appearances.
              {"teamchat:first:newchat-light", {1100, 720}}, {"teamchat:first:chips-dark", {1100, 720}},
              {"teamchat:first:group-light", {1100, 720}}, {"teamchat:first:name-dark", {1100, 720}}};
    for (const auto& c : cases) {
        // Colons are not allowed in file names on every platform. The name is copied first because
        // replace() changes the string it is called on.
        const QString path = folder + "/" + QString(c.name).replace(':', '_') + ".png";
        // waitFor() runs an event loop until the process has ended, so the file can be read
        // straight after it.
        const ProcResult result = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--render", c.name, path}, options));
        ASSERT_TRUE(result.ok()) << result.err.toStdString();
        const auto bytes = Files::contents(path);
        ASSERT_TRUE(bytes.hasValue()) << c.name.toStdString();
        const QImage image = QImage::fromData(*bytes, "PNG");
        EXPECT_EQ(image.size() / image.devicePixelRatio(), c.size) << c.name.toStdString();
        // Copies are kept only when the variable names a folder; without it the pictures stay in
        // the test's own home.
        if (!qEnvironmentVariableIsEmpty("VESK_RENDER_DIR"))
            image.save(qEnvironmentVariable("VESK_RENDER_DIR") + "/scene-" + QString(c.name).replace(':', '_') + ".png");
    }
}

TEST(TeamChatScene, SiteOpensATeamInSlackStyleWithParcelsArchived)
{
    DataFolder data(TestHome::dataFolder());
    layOut(data);
    data.mission("mission-usps-package-1", QJsonObject{{"title", "Parcel"}});
    // Zeta sorts behind Beta, the other team, so choosing it below cannot come from the order of
    // titles.
    data.mission("mission-ai-agents", QJsonObject{{"title", "Zeta"}, {"satellites", QJsonArray{ChatData::satellite("hn")}}});
    AgentStore& store = AgentStore::shared();
    TeamChatState& state = TeamChat::state();
    // One entry that the scene must take out and one that it must leave, as the check of
    // collapsed() shows.
    state.look().setCollapsed({"Archived+open", "Missions"});

    EXPECT_EQ(TeamChatScene::site("site-", store, state), QSize(1180, 760));
    EXPECT_EQ(state.look().listStyle(), TeamListStyle::slack);
    EXPECT_TRUE(state.look().archivedChats().contains("mission:mission-usps-package-1"));
    EXPECT_FALSE(state.look().archivedChats().contains("mission:mission-ai-agents"));
    EXPECT_EQ(state.look().collapsed(), QSet<QString>{"Missions"});
    // The ai-agents team before the first team in order.
    EXPECT_EQ(state.selected(), ChatID::mission("mission-ai-agents"));
    EXPECT_EQ(state.queue().shown().value(ChatID::mission("mission-ai-agents")), 6);
    EXPECT_EQ(state.pane(), TeamChatState::Pane::thread);

    // Runs on the state that the first scene left, with the thread pane open, so the move to the
    // profile is this call's own doing.
    TeamChatScene::site("site-profile", store, state);
    EXPECT_EQ(state.pane(), TeamChatState::Pane::profile);
    EXPECT_EQ(state.profileTab(), "People");
    EXPECT_EQ(state.look().chatInset(), 341);
}

TEST(TeamChatScene, TheProgramDrawsTheSiteScenes)
{
    DataFolder data(TestHome::dataFolder());
    layOut(data);
    // No mission-ai-agents is laid out here, and mission-b is the only mission with satellites, so
    // this report goes to the one team there is.
    data.run("mission-b", "20260310-100000", "Pull").status("done").report("pull").result("Quiet weekend.");
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.timeoutMs = 60000;
    const QString folder = TestHome::path() + "/renders";
    QDir().mkpath(folder);
    // The first name ends in its hyphen and gives no appearance; the second adds the profile and
    // the dark look. Both must come out at the same size.
    for (const QString name : {"site-", "site-profile-dark"}) {
        const QString path = folder + "/" + name + ".png";
        const ProcResult result = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--render", name, path}, options));
        ASSERT_TRUE(result.ok()) << result.err.toStdString();
        const auto bytes = Files::contents(path);
        ASSERT_TRUE(bytes.hasValue()) << name.toStdString();
        const QImage image = QImage::fromData(*bytes, "PNG");
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(1180, 760)) << name.toStdString();
        if (!qEnvironmentVariableIsEmpty("VESK_RENDER_DIR"))
            image.save(qEnvironmentVariable("VESK_RENDER_DIR") + "/scene-" + name + ".png");
    }
}
