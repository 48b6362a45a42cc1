// The briefs, meeting-room and channel lists without widgets, over real run
// folders: the shared archive filter and switch, the shared menu's commands,
// a card and a row as data, and which channel holds which conversation.
#include "reports/ChannelList.h"
#include "hub/HubState.h"
#include "reports/ListShelf.h"
#include "reports/ReportsList.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/FakeTrash.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QDateTime now(QDate(2026, 3, 10), QTime(12, 0, 0));

// A conversation of the runs as the store reads them.
Conversation conversation(const QList<DataFolder::RunFolder>& runs)
{
    // The list must hold at least one run, and each must be readable, because first() and read()
    // are used unchecked. The first run gives the conversation its id, so callers pass the runs
    // oldest first.
    Conversation out;
    out.id = runs.first().id();
    for (const DataFolder::RunFolder& r : runs) out.turns << *r.read();
    return out;
}

QStringList ids(const QList<Conversation>& chats)
{
    // The order is kept, so comparing ids also checks how a list is sorted.
    QStringList out;
    for (const Conversation& c : chats) out << c.id;
    return out;
}

}  // namespace

TEST(ListShelf, TheFilterAndTheSwitchCountOverEveryConversation)
{
    FakeClock clock{now};
    ChatData data;
    // The four cover each way through the filter: three hours old, nine days old, nine days old
    // but working, and one day old but archived by hand.
    const Conversation fresh = conversation({data.chatRun("chat", "20260310-090000", "Q")});
    const Conversation old = conversation({data.chatRun("chat", "20260301-090000", "Q")});
    const Conversation oldWorking = conversation({data.chatRun("chat", "20260301-080000", "Q", "working")});
    const Conversation byHand = conversation({data.chatRun("chat", "20260309-090000", "Q")});
    Defaults::shared().setTextList("chats.archived", {byHand.id});
    const QList<Conversation> all{fresh, old, oldWorking, byHand};

    // Old drops out by age and byHand by its mark, while oldWorking stays because its run is not
    // finished.
    EXPECT_EQ(ids(ListShelf::shown(all, false, now)), (QStringList{fresh.id, oldWorking.id}));
    EXPECT_EQ(ids(ListShelf::shown(all, true, now)), ids(all));
    // The count is of archived conversations in the whole list, here old and byHand, whichever way
    // the switch stands.
    EXPECT_EQ(ListShelf::switchText(all, now), "Archived (2)");
    // With nothing archived there is no text at all, rather than "Archived (0)".
    EXPECT_EQ(ListShelf::switchText({fresh, oldWorking}, now), std::nullopt);
    EXPECT_EQ(ListShelf::switchText({}, now), std::nullopt);

    using C = ListShelf::Command;
    EXPECT_EQ(ListShelf::menu(false), (QList<ListShelf::Item>{{C::archive, "Archive", false},
                                                               {C::divider, "", false},
                                                               {C::trash, "Move to Trash", true}}));
    // The argument tells whether the conversation is archived already, and the first entry offers
    // the opposite.
    EXPECT_EQ(ListShelf::menu(true).first(), (ListShelf::Item{C::unarchive, "Unarchive", false}));
}

TEST(ListShelf, ArchiveMarksBumpTheTickAndTheTrashSparesAWorkingRun)
{
    FakeClock clock{now};
    FakeTrash trash;
    ChatData data;
    data.agent("chat");
    const Conversation old = conversation({data.chatRun("chat", "20260301-090000", "Q")});
    // The second run resumes session s1 of the first, so one conversation holds a finished run and
    // a working one.
    const Conversation meeting = conversation({data.chatRun("chat", "20260310-090000", "Q", "done", QString("board")).sessionID("s1"),
                                               data.chatRun("chat", "20260310-091000", "Q", "working").resume("s1")});
    AgentStore& store = data.store();
    HubState state;

    // An old conversation unarchived by hand stays out of the archive for good.
    ListShelf::perform(ListShelf::Command::unarchive, old, store, state);
    // Each archive or unarchive raises the tick by one, so the first command takes it from 0 to 1.
    EXPECT_EQ(state.tick(), 1);
    EXPECT_EQ(Defaults::shared().textList("chats.kept"), QStringList{old.id});
    // At nine days old it would be archived by age, so the missing switch text shows that the kept
    // mark wins.
    EXPECT_EQ(ListShelf::switchText({old}, now), std::nullopt);
    ListShelf::perform(ListShelf::Command::archive, old, store, state);
    EXPECT_EQ(state.tick(), 2);
    EXPECT_EQ(Defaults::shared().textList("chats.archived"), QStringList{old.id});
    // Archiving again also removes the kept mark, so the id is never in both lists after a
    // command.
    EXPECT_EQ(Defaults::shared().textList("chats.kept"), QStringList());

    ListShelf::perform(ListShelf::Command::trash, meeting, store, state);
    // Trashing goes run by run: only the finished run's folder is moved, and the working run keeps
    // its folder and status file.
    EXPECT_EQ(trash.trashed, QStringList{meeting.turns.first().dir()});
    EXPECT_TRUE(QFileInfo(meeting.turns.last().dir() + "/status").isFile());
    // Unlike the archive marks, trashing leaves the tick at 2 here.
    EXPECT_EQ(state.tick(), 2);
}

TEST(ReportsList, ACardAsData)
{
    FakeClock clock{now};
    // The expected times below are in 24-hour form, so the style is set rather than left to the
    // default.
    Defaults::shared().setText("clock.style", "24");
    ChatData data;
    const Conversation meeting = conversation(
        {data.chatRun("chat", "20260310-090500", "Q", "done", QString("board"))
             .file("agenda", "  Pricing for Q2\n")
             .file("attendees", "alpha, beta, , gamma\n")
             .result("**Decided:** raise prices.\n\n\nNext: tell sales."),
         data.chatRun("chat", "20260310-091000", "Q").result("later"), data.chatRun("chat", "20260310-092000", "Q")});
    // This run has no agenda, attendees or result file, which the card must tell apart from files
    // that are there but empty.
    const Conversation bare = conversation({data.chatRun("chat", "20260301-100000", "Q", "done", QString("brief"))});
    const Conversation writing = conversation(
        {data.chatRun("chat", "20260302-100000", "Q", "working", QString("board")).result("half").file("agenda", "")});
    // The id "draft-run" holds no date to read.
    const Conversation undated = conversation({data.chatRun("chat", "draft-run", "Q", "done", QString("brief"))});

    const ReportsList::Card full = ReportsList::card(meeting, now);
    EXPECT_EQ(full.id, "20260310-090500");
    // The card shows when the meeting began, 09:05 from the first run's id, not the time of the
    // last run at 09:20.
    EXPECT_EQ(full.when, "Mar 10, 2026 · 09:05");
    EXPECT_EQ(full.messages, "· 3 messages");
    EXPECT_EQ(full.about, "About: Pricing for Q2");
    // The blank entry between the commas in "beta, , gamma" is dropped, and without a store the
    // names are shown as written.
    EXPECT_EQ(full.room, "In the room: alpha, beta, gamma");
    // The engine names them by folder; the store knows one of them by its title.
    data.mission("alpha", QJsonObject{{"title", "Alpha News"}});
    // Only alpha has a mission with a title. A name the store cannot match stays as it is, so beta
    // and gamma are still listed.
    EXPECT_EQ(ReportsList::card(meeting, now, &data.store()).room, "In the room: Alpha News, beta, gamma");
    EXPECT_FALSE(full.working);
    EXPECT_EQ(full.result, "**Decided:** raise prices.\n\nNext: tell sales.\n");  // the first run's, cleaned
    EXPECT_FALSE(full.archived);

    const ReportsList::Card one = ReportsList::card(bare, now);
    // The count appears only from two messages on; a single run gives an empty string.
    EXPECT_EQ(one.messages, "");
    EXPECT_EQ(one.about, std::nullopt);
    EXPECT_EQ(one.room, std::nullopt);
    EXPECT_EQ(one.result, std::nullopt);
    EXPECT_TRUE(one.archived);  // nine days old

    // Working after eight days: not archived, and "Writing…" instead of its result.
    const ReportsList::Card busy = ReportsList::card(writing, now);
    EXPECT_TRUE(busy.working);
    // The run already has "half" as its result, but an unfinished result is held back while the
    // run is working.
    EXPECT_EQ(busy.result, std::nullopt);
    EXPECT_FALSE(busy.archived);
    EXPECT_EQ(busy.about, "About: ");  // an empty agenda file is an empty agenda

    EXPECT_EQ(ReportsList::card(undated, now).when, "");

    // An empty team and no team value are different answers here: the room has the first, the
    // briefs the second.
    EXPECT_EQ(ReportsList::header(ReportsList::Place::room).team, "");
    EXPECT_EQ(ReportsList::header(ReportsList::Place::briefs).team, std::nullopt);
    EXPECT_EQ(ReportsList::header(ReportsList::Place::briefs).note,
              "Mirel's summary of every mission's latest report, newest first.");
}

TEST(ChannelList, ARowAsData)
{
    FakeClock clock{now};
    Defaults::shared().setText("clock.style", "24");
    ChatData data;
    // Only the first turn is marked seen, so whether the row is waiting depends on the second.
    const Conversation talk = conversation(
        {data.chatRun("chat", "20260310-070000", "Where is my parcel?\nIt was due Monday.", "done", QString("telegram"))
             .seen()
             .result("First answer"),
         data.chatRun("chat", "20260310-071500", "And now?").result("Line one.\n\n\nLine two.\nLine three.")});
    const Conversation single = conversation({data.chatRun("chat", "20260310-080000", "Hi").seen()});
    const Conversation undated = conversation({data.chatRun("chat", "draft-a", "Hi").seen(), data.chatRun("chat", "draft-b", "Hi").seen()});

    const ChannelList::Row row = ChannelList::row(talk, now);
    EXPECT_EQ(row.question, "Where is my parcel?\nIt was due Monday.");
    EXPECT_TRUE(row.waiting);  // the second answer is unseen
    // The answer is the last turn's, put on one line. Three line breaks in a row end up as two
    // spaces and a single one as one space.
    EXPECT_EQ(row.answer, "Line one.  Line two. Line three.");
    // A row is dated by its latest turn, 07:15, where a report card is dated by its first.
    EXPECT_EQ(row.when, "Mar 10, 2026 at 07:15 · 2 messages");
    EXPECT_FALSE(row.archived);

    const ChannelList::Row alone = ChannelList::row(single, now);
    EXPECT_FALSE(alone.waiting);
    EXPECT_EQ(alone.answer, std::nullopt);
    EXPECT_EQ(alone.when, "Mar 10, 2026 at 08:00");
    // Without a readable date the date part is empty and the message count still follows its
    // separator.
    EXPECT_EQ(ChannelList::row(undated, now).when, " · 2 messages");
    // A conversation with no turns must still give a row, with an empty question.
    EXPECT_EQ(ChannelList::row(Conversation{"empty", {}}, now).question, "");
}

TEST(ChannelList, EachConversationInTheChannelOfItsFirstTurn)
{
    FakeClock clock{now};
    ChatData data;
    data.agent("chat");
    const struct {
        const char* id;
        std::optional<QString> kind;
        const char* channel;  // "" for none
    } table[] = {
        {"20260310-110000", QString("telegram"), "Telegram"},
        {"20260310-100000", QString("phone"), "Phone"},
        {"20260310-090000", QString("voice"), "Talk"},
        {"20260310-080000", std::nullopt, "Mac"},
        {"20260310-070000", QString("carrier-pigeon"), "Mac"},
        {"20260310-060000", QString("chat"), "Mac"},
        {"20260310-050000", QString("brief"), ""},
        {"20260310-040000", QString("board"), ""},
    };
    // These runs share no session, so each becomes a conversation of its own. A missing or unknown
    // kind goes to Mac, while brief and board belong to no channel.
    for (const auto& row : table) data.chatRun("chat", row.id, "Q", "done", row.kind);
    // A later turn of another kind leaves the conversation where its first turn
    // put it, and its newer activity puts it first.
    data.chatRun("chat", "20260310-030000", "Q", "done", QString("telegram")).sessionID("s9");
    // Resuming s9 joins this phone run to the telegram conversation, which keeps the id of its
    // first run.
    data.chatRun("chat", "20260310-120000", "Q", "done", QString("phone")).resume("s9");
    AgentStore& store = data.store();

    // Sorting is by latest activity: the conversation begun at 03:00 was active at 12:00 and so
    // comes before the one from 11:00.
    EXPECT_EQ(ids(ChannelList::chats("Telegram", store)), (QStringList{"20260310-030000", "20260310-110000"}));
    // The 12:00 phone run is not listed here, since its conversation began in Telegram.
    EXPECT_EQ(ids(ChannelList::chats("Phone", store)), QStringList{"20260310-100000"});
    EXPECT_EQ(ids(ChannelList::chats("Talk", store)), QStringList{"20260310-090000"});
    EXPECT_EQ(ids(ChannelList::chats("Mac", store)),
              (QStringList{"20260310-080000", "20260310-070000", "20260310-060000"}));
    // An unknown channel name matches nothing; the fallback to Mac is for a run's kind, not for
    // the name asked for.
    EXPECT_EQ(ids(ChannelList::chats("Fax", store)), QStringList());
    EXPECT_EQ(ids(ReportsList::chats(ReportsList::Place::briefs, store)), QStringList{"20260310-050000"});
    EXPECT_EQ(ids(ReportsList::chats(ReportsList::Place::room, store)), QStringList{"20260310-040000"});

    EXPECT_EQ(ChannelList::header("Mac"), (ChannelList::Header{"On this computer", "bubble.left.fill"}));
    EXPECT_EQ(ChannelList::header("Telegram"), (ChannelList::Header{"Telegram", "paperplane.fill"}));
    EXPECT_EQ(ChannelList::header("Phone"), (ChannelList::Header{"Phone calls", "phone.fill"}));
    EXPECT_EQ(ChannelList::header("Talk"), (ChannelList::Header{"Talk to Mirel", "waveform"}));
    // The header does have a fallback: an unknown name is its own title, with the same icon as
    // Mac.
    EXPECT_EQ(ChannelList::header("Fax"), (ChannelList::Header{"Fax", "bubble.left.fill"}));
}
