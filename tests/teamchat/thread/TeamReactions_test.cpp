// Reaction files on real run folders: the bytes after each toggle, how a file
// reads back, and how a report's rating follows 👍 and 👎 both ways.
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/TeamReactionStyle.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Toggles reactions on real run folders and compares the bytes left on disk. The tests find a Run
// through the store, call TeamReactions::toggle and read the files back: "reaction" for a reply,
// "reaction-question" for the user's own message and "rating" for a report. The toggles in a table
// build on each other, because every row starts from the files the rows before it left behind.
const QString heart = QStringLiteral("\u2764\uFE0F");
const QString up = QStringLiteral("\U0001F44D");
const QString down = QStringLiteral("\U0001F44E");
const QString laugh = QStringLiteral("\U0001F602");
const QString fire = QStringLiteral("\U0001F525");

// Looks only among the runs the store lists under the given agent. A miss is recorded as a failure
// and yields an empty Run, so the test goes on.
Run runOfTeamReactions(AgentStore& store, const QString& agent, const QString& id)
{
    for (const Run& run : store.runs().value(agent))
        if (run.id == id) return run;
    ADD_FAILURE() << "no run " << id.toStdString();
    return {};
}

// A file that cannot be opened gives nullopt, while an empty file gives an empty array. The tables
// depend on that difference to tell a removed file from one with nothing in it.
std::optional<QByteArray> bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

}  // namespace

TEST(TeamReactions, TheQuickSetInOrder)
{
    // Order counts in this comparison, and so does the U+FE0F that follows the heart and the
    // double exclamation mark: without it the strings would differ.
    EXPECT_EQ(TeamReactions::all(), (QStringList{heart, up, down, laugh, fire, QStringLiteral("\u203C\uFE0F"),
                                                 QStringLiteral("\u2753")}));
    EXPECT_EQ(TeamReactionStyles::from("apple"), TeamReactionStyle::apple);
    EXPECT_EQ(TeamReactionStyles::from("cards"), std::nullopt);
}

TEST(TeamReactions, TogglesWriteOneEmojiALineAndRemoveTheEmptyFile)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Hi").result("Hello.");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    const ::Run run = runOfTeamReactions(store, "chat", "20260310-090000");

    // Rows must stay in this order. The first puts fire into the reply's file, the second takes it
    // out again and the file disappears; later rows show that a change to one file leaves the
    // other as it was.
    const struct {
        QString emoji;
        bool mine;
        std::optional<QByteArray> reply;     // `reaction` afterwards
        std::optional<QByteArray> question;  // `reaction-question` afterwards
    } steps[] = {
        {fire, false, (fire + "\n").toUtf8(), std::nullopt},
        {fire, false, std::nullopt, std::nullopt},
        {laugh, true, std::nullopt, (laugh + "\n").toUtf8()},
        {up, true, std::nullopt, (laugh + "\n" + up + "\n").toUtf8()},
        {heart, false, (heart + "\n").toUtf8(), (laugh + "\n" + up + "\n").toUtf8()},
        {laugh, true, (heart + "\n").toUtf8(), (up + "\n").toUtf8()},
        {up, true, (heart + "\n").toUtf8(), std::nullopt},
    };
    int tick = state.look().reactTick();
    for (const auto& step : steps) {
        TeamReactions::toggle(step.emoji, run, step.mine, false, store, state);
        EXPECT_EQ(bytes(run.file("reaction")), step.reply) << step.emoji.toStdString();
        EXPECT_EQ(bytes(run.file("reaction-question")), step.question) << step.emoji.toStdString();
        // The tick goes up by exactly one for each toggle, whether it adds or removes a reaction.
        EXPECT_EQ(state.look().reactTick(), ++tick);
    }
    // Neither a plain reply nor the user's own message is ever rated.
    EXPECT_FALSE(QFile::exists(run.file("rating")));
    EXPECT_EQ(TeamReactions::get(run, false), QStringList{heart});
}

TEST(TeamReactions, ReadingTrimsSpacesAndTabsButKeepsACarriageReturn)
{
    ChatData data;
    data.agent("chat");
    // The text is split at line feeds, spaces and tabs are trimmed and blank lines dropped. The
    // carriage return survives, so the second entry reads back as fire plus "\r" and is not equal
    // to plain fire.
    data.chatRun("chat", "20260310-090000", "Hi")
        .file("reaction", (" " + up + "\t \n\n" + fire + "\r\n" + laugh).toUtf8())
        .file("reaction-question", QByteArray());
    const ::Run run = runOfTeamReactions(data.store(), "chat", "20260310-090000");
    EXPECT_EQ(TeamReactions::get(run, false), (QStringList{up, fire + "\r", laugh}));
    EXPECT_EQ(TeamReactions::get(run, true), QStringList{});

    // While the render mode's samples are set, every reply shows them, and only replies.
    TeamReactions::preview() = QStringList{heart, up};
    // The samples hide the three reactions still in the file. They are held outside the test's own
    // objects, so they are reset at the end to keep them out of later tests.
    EXPECT_EQ(TeamReactions::get(run, false), (QStringList{heart, up}));
    EXPECT_EQ(TeamReactions::get(run, true), QStringList{});
    TeamReactions::preview().reset();
}

TEST(TeamReactions, AReportsRatingFollowsThumbsBothWays)
{
    ChatData data;
    data.mission("mission-m", QJsonObject{{"title", "News"}});
    data.run("mission-m", "20260310-100000", "Pull").report("pull").result("Quiet.").rating("useful");
    data.run("mission-m", "20260310-110000", "Pull").report("pull").result("Loud.").rating("not").file("reaction", (fire + "\n").toUtf8());
    data.run("mission-m", "20260310-120000", "Pull").report("pull").result("Calm.");
    AgentStore& store = data.store();
    const ::Run useful = runOfTeamReactions(store, "mission-m", "20260310-100000");
    const ::Run notUseful = runOfTeamReactions(store, "mission-m", "20260310-110000");
    const ::Run unrated = runOfTeamReactions(store, "mission-m", "20260310-120000");

    // The rating shows as a reaction only while the file is empty; a file wins.
    EXPECT_EQ(TeamReactions::get(useful, false), QStringList{up});
    // This run has both a rating and a reaction file, and only the file's content is returned.
    EXPECT_EQ(TeamReactions::get(notUseful, false), QStringList{fire});
    EXPECT_EQ(TeamReactions::get(unrated, false), QStringList{});

    // The first row starts with no file, only the rating "useful", which counts as 👍; adding fire
    // therefore writes both. Adding 👎 leaves "useful" while 👍 is still there. Taking 👍 off turns
    // the rating to "not", and taking 👎 off leaves a bare newline. The last row shows that a
    // reaction other than a thumb also leaves a bare newline on an unrated report.
    const struct {
        ::Run run;
        QString emoji;
        std::optional<QByteArray> reaction;
        QByteArray rating;
    } steps[] = {
        {useful, fire, (up + "\n" + fire + "\n").toUtf8(), "useful\n"},
        {useful, down, (up + "\n" + fire + "\n" + down + "\n").toUtf8(), "useful\n"},
        {useful, up, (fire + "\n" + down + "\n").toUtf8(), "not\n"},
        {useful, down, (fire + "\n").toUtf8(), "\n"},
        {unrated, fire, (fire + "\n").toUtf8(), "\n"},
    };
    for (const auto& step : steps) {
        TeamReactions::toggle(step.emoji, step.run, false, true, store);
        EXPECT_EQ(bytes(step.run.file("reaction")), step.reaction) << step.emoji.toStdString();
        EXPECT_EQ(bytes(step.run.file("rating")), step.rating) << step.emoji.toStdString();
    }

    // A useful report with no file: taking 👍 off leaves no file and no rating.
    data.run("mission-m", "20260310-130000", "Pull").report("pull").result("Fine.").rating("useful");
    // This folder was added after the first call to data.store(), so the lookup goes through a new
    // call.
    const ::Run fresh = runOfTeamReactions(data.store(), "mission-m", "20260310-130000");
    // The 👍 exists only through the rating, yet the toggle treats it as already set and removes it
    // instead of writing it to a file.
    TeamReactions::toggle(up, fresh, false, true, store);
    EXPECT_FALSE(QFile::exists(fresh.file("reaction")));
    EXPECT_EQ(bytes(fresh.file("rating")), QByteArray("\n"));
    EXPECT_EQ(TeamReactions::get(fresh, false), QStringList{});

    // The user's own message on a report never touches the rating.
    TeamReactions::toggle(down, unrated, true, true, store);
    // The newline is what the last row of the table left there. The 👎 goes to the question's file
    // alone and does not turn the rating into "not".
    EXPECT_EQ(bytes(unrated.file("rating")), QByteArray("\n"));
    EXPECT_EQ(bytes(unrated.file("reaction-question")), (down + "\n").toUtf8());
}
