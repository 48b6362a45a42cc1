// The meeting room and Briefs drawn offscreen over real run folders and the
// real store: the header with and without "Call a meeting", the cards, the one
// archived switch all lists share, the card menu, marking read when shown, and
// the hub's reading pane choosing these lists for their places.
#include "agents/People.h"
#include "hub/HubState.h"
#include "reports/ListShelf.h"
#include "reports/view/ChannelPane.h"
#include "reports/view/ChannelRow.h"
#include "hub/view/HubReadingPane.h"
#include "reports/view/ListHeader.h"
#include "reports/view/ReportCard.h"
#include "reports/view/ReportsPane.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/FakeTrash.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "ui/IconTile.h"
#include "ui/LinkButton.h"
#include "ui/MarkdownView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Every test here takes this as the present moment. Runs dated 2 March are then eight days old,
// and those of 10 March are from the same day.
const QDateTime nowReportsPane(QDate(2026, 3, 10), QTime(12, 0, 0));

// Three meetings (one of three messages, one eight days old, one still at work
// after eight days) and a brief, all unseen.
void layMeetings(ChatData& data)
{
    data.agent("chat");
    // The first of three runs in one conversation. The two below resume "s1", so the conversation
    // has three messages and goes by this first run's id, 20260310-090500.
    data.chatRun("chat", "20260310-090500", "Pricing", "done", QString("board"))
        .sessionID("s1")
        .file("agenda", "Pricing for Q2\n")
        .file("attendees", "alpha, beta, gamma\n")
        .result("## Decisions\n\n- Raise the base plan by **10%**\n- Keep the free tier\n\nAction items go to *beta*.");
    data.chatRun("chat", "20260310-091000", "And the launch?").resume("s1").result("Next week.");
    data.chatRun("chat", "20260310-092000", "Thanks").resume("s1").result("Noted.");
    // Finished and eight days old, which puts it among the archived meetings. It is the "1" in
    // "Archived (1)".
    data.chatRun("chat", "20260302-100000", "Hiring", "done", QString("board")).file("agenda", "Hiring plan\n").result("Hire two.");
    // As old as the one above, but still working, and that alone keeps it in the list.
    data.chatRun("chat", "20260302-090000", "Roadmap", "working", QString("board"))
        .file("agenda", "Roadmap\n")
        .file("attendees", "delta\n");
    // Stored with the same agent as the meetings; its kind, "brief" instead of "board", is what
    // sends it to the other list.
    data.chatRun("chat", "20260310-080000", "Brief", "done", QString("brief")).result("All missions quiet.");
}

// Gives "-" for a label that is missing or was hidden, so one comparison covers both the text and
// its absence. isHidden() looks only at the label itself, so this works before the pane is shown.
QString textReportsPane(const QWidget* parent, const QString& name)
{
    const auto* label = parent->findChild<QLabel*>(name);
    return label && !label->isHidden() ? label->text() : QString("-");
}

// The ids in the order the pane lists its cards, so comparing them also checks the sorting.
QStringList cardIds(const ReportsPane& pane)
{
    QStringList out;
    for (ReportCard* card : pane.cards()) out << card->chat().id;
    return out;
}

// Makes the item's menu and finds the action by object name, which equals its title. Null means
// the menu does not offer it.
QAction* menuAction(ListItem* item, const QString& title)
{
    QMenu* menu = item->makeMenu();
    return menu->findChild<QAction*>(title);
}

}  // namespace

TEST(ReportsPane, AnEmptyBriefsPane)
{
    // Comes first in each test, so that whatever is built after it already reads the fixed time.
    FakeClock clock{nowReportsPane};
    ChatData data;
    data.agent("chat");
    HubState state;
    ReportsPane pane(ReportsList::Place::briefs, data.store(), state);
    EXPECT_EQ(textReportsPane(pane.header(), "title"), "Briefs");
    EXPECT_EQ(textReportsPane(pane.header(), "note"), "Mirel's summary of every mission's latest report, newest first.");
    EXPECT_EQ(pane.header()->findChild<IconTile*>("tile")->symbol(), "newspaper.fill");
    // The briefs have no meeting to call, so the button is not made at all.
    EXPECT_EQ(pane.callButton(), nullptr);
    // The drawing must come before the isVisible() checks, which are true only for widgets inside
    // a shown window.
    const QImage image = Render::grab(&pane, {620, 300});
    Render::save(image, "reports-briefs-empty");
    EXPECT_FALSE(pane.header()->archivedSwitch()->isVisible());
    EXPECT_TRUE(pane.emptyText()->isVisible());
    EXPECT_EQ(pane.emptyText()->text(), "Nothing here yet.");
    EXPECT_TRUE(pane.cards().isEmpty());
}

TEST(ReportsPane, TheMeetingRoomWithItsCards)
{
    FakeClock clock{nowReportsPane};
    // Fixes the clock style, because the card's time is compared as "09:05".
    Defaults::shared().setText("clock.style", "24");
    ChatData data;
    layMeetings(data);
    HubState state;
    // A team is selected, yet the pane lists every meeting, and the meeting it offers to call has
    // no team.
    state.setSelection(HubSelection::room("Sales"));
    ReportsPane pane(ReportsList::Place::room, data.store(), state);
    Render::save(Render::grab(&pane, {640, 720}), "reports-meeting-room");

    EXPECT_EQ(textReportsPane(pane.header(), "title"), "Meeting room");
    EXPECT_EQ(pane.header()->findChild<IconTile*>("tile")->symbol(), "person.3.fill");
    // The eight-day-old meeting is archived; the one still at work is not.
    EXPECT_EQ(cardIds(pane), (QStringList{"20260310-090500", "20260302-090000"}));
    EXPECT_TRUE(pane.header()->archivedSwitch()->isVisible());
    EXPECT_EQ(pane.header()->archivedSwitch()->text(), "Archived (1)");
    EXPECT_FALSE(pane.emptyText()->isVisible());

    const ReportCard* pricing = pane.card("20260310-090500");
    EXPECT_EQ(textReportsPane(pricing, "when"), "Mar 10, 2026 · 09:05");
    // Counts the whole conversation: the opening run and the two that resumed it.
    EXPECT_EQ(textReportsPane(pricing, "messages"), "· 3 messages");
    EXPECT_EQ(textReportsPane(pricing, "about"), "About: Pricing for Q2");
    EXPECT_EQ(textReportsPane(pricing, "room"), "In the room: alpha, beta, gamma");
    ASSERT_TRUE(pricing->findChild<MarkdownView*>("result")->isVisible());
    // text() returns the Markdown source, so the heading marks are still there.
    EXPECT_TRUE(pricing->findChild<MarkdownView*>("result")->text().startsWith("## Decisions"));
    EXPECT_FALSE(pricing->findChild<QWidget*>("writing")->isVisible());
    // Full opacity means no effect is set; archived cards carry one, as the switch test shows.
    EXPECT_EQ(pricing->graphicsEffect(), nullptr);

    const ReportCard* roadmap = pane.card("20260302-090000");
    // A conversation of a single message shows no count, so the label is hidden and reads as "-".
    EXPECT_EQ(textReportsPane(roadmap, "messages"), "-");
    EXPECT_TRUE(roadmap->findChild<QWidget*>("writing")->isVisible());
    EXPECT_FALSE(roadmap->findChild<MarkdownView*>("result")->isVisible());

    // "Call a meeting" asks for the sheet with no team; "Open" shows the conversation.
    ASSERT_NE(pane.callButton(), nullptr);
    pane.callButton()->click();
    // Has to stop the test here, because the lines below look inside the request.
    ASSERT_TRUE(state.meetingSetup());
    EXPECT_EQ(state.meetingSetup()->team, "");
    EXPECT_FALSE(state.meetingSetup()->id.isNull());
    pane.card("20260310-090500")->openButton()->click();
    EXPECT_EQ(state.selection(), HubSelection::chat("20260310-090500"));
}

TEST(ReportsPane, ShowingTheBriefsOrTheRoomMarksEveryRunSeen)
{
    FakeClock clock{nowReportsPane};
    ChatData data;
    layMeetings(data);
    AgentStore& store = data.store();
    HubState state;
    // Reads the store again on each call and lists the finished runs not yet seen. Runs at work
    // are left out, and sorting makes the result independent of the order of conversations.
    auto unseen = [&] {
        QStringList out;
        for (const Conversation& c : store.views().conversations("chat"))
            for (const ::Run& r : c.turns)
                if (!r.seen && r.status == "done") out << r.id;
        out.sort();
        return out;
    };
    // Three messages about pricing, one about hiring and one brief make five. The roadmap is still
    // working and is not counted.
    ASSERT_EQ(unseen().size(), 5);
    ReportsPane room(ReportsList::Place::room, store, state);
    EXPECT_EQ(unseen().size(), 5);  // built, not yet shown
    // Drawing shows the pane, and being shown is what marks the runs; building it changed nothing.
    Render::grab(&room, {600, 400});
    // Archived meetings too; the brief waits for its own list.
    EXPECT_EQ(unseen(), QStringList{"20260310-080000"});
    // Looked up on disk, because the list above leaves out working runs and could not reveal a
    // mark on this one.
    EXPECT_FALSE(QFileInfo::exists(data.runsDir("chat") + "/20260302-090000/seen"));  // still working
    ReportsPane briefs(ReportsList::Place::briefs, store, state);
    Render::grab(&briefs, {600, 400});
    EXPECT_EQ(unseen(), QStringList());
}

TEST(ReportsPane, OneArchivedSwitchForEveryList)
{
    FakeClock clock{nowReportsPane};
    ChatData data;
    layMeetings(data);
    // Adds a second kind of list and gives two of the three an archived entry: the runs of 1 March
    // are nine days old.
    data.chatRun("chat", "20260301-100000", "Old question", "done", QString("telegram")).seen();
    data.chatRun("chat", "20260310-100000", "New question", "done", QString("telegram")).seen();
    data.chatRun("chat", "20260301-090000", "Old brief", "done", QString("brief")).seen();
    AgentStore& store = data.store();
    HubState state;
    ReportsPane briefs(ReportsList::Place::briefs, store, state);
    ReportsPane room(ReportsList::Place::room, store, state);
    ChannelPane telegram("Telegram", store, state);
    EXPECT_EQ(cardIds(room).size(), 2);
    EXPECT_EQ(telegram.rows().size(), 1);

    // A single click writes the shared setting. The other panes were not touched, so whatever
    // changes in them comes from that setting.
    briefs.header()->archivedSwitch()->click();
    EXPECT_TRUE(Defaults::shared().get(ListShelf::showArchived));
    // The two panes have different types, and a braced list needs one, hence the casts to their
    // common base.
    for (ListPane* pane : {static_cast<ListPane*>(&room), static_cast<ListPane*>(&telegram)})
        EXPECT_TRUE(pane->header()->archivedSwitch()->isChecked());
    // Archived entries take their place by date among the others and are not put in a group of
    // their own.
    EXPECT_EQ(cardIds(briefs), (QStringList{"20260310-080000", "20260301-090000"}));
    EXPECT_EQ(cardIds(room), (QStringList{"20260310-090500", "20260302-100000", "20260302-090000"}));
    ASSERT_EQ(telegram.rows().size(), 2);
    EXPECT_NE(telegram.row("20260301-100000")->graphicsEffect(), nullptr);  // drawn faded
    EXPECT_NE(room.card("20260302-100000")->graphicsEffect(), nullptr);
    Render::save(Render::grab(&room, {640, 900}), "reports-meeting-room-archived");

    // Switched off from another pane than the one that switched it on, so the setting is shown to
    // work in both directions.
    telegram.header()->archivedSwitch()->click();
    EXPECT_FALSE(Defaults::shared().get(ListShelf::showArchived));
    EXPECT_FALSE(briefs.header()->archivedSwitch()->isChecked());
    EXPECT_EQ(cardIds(briefs), QStringList{"20260310-080000"});
}

TEST(ReportsPane, TheCardMenuArchivesUnarchivesAndTrashes)
{
    FakeClock clock{nowReportsPane};
    FakeTrash trash;
    ChatData data;
    layMeetings(data);
    AgentStore& store = data.store();
    HubState state;
    ReportsPane room(ReportsList::Place::room, store, state);

    // A right-click on a card pops the menu up.
    Render::grab(&room, {600, 600});
    ReportCard* pricing = room.card("20260310-090500");
    // Sends a true context-menu event, so the card's own handling opens the menu. The other checks
    // build the menu directly through menuAction().
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), pricing->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(pricing, &click);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QStringList titles;
    // Separators are written as "|", so their position is compared along with the titles.
    for (QAction* a : popup->actions()) titles << (a->isSeparator() ? "|" : a->text());
    EXPECT_EQ(titles, (QStringList{"Archive", "|", "Move to Trash"}));
    // Closed before going on, so that no popup stays active during the rest of the test.
    popup->close();

    // An archived card offers "Unarchive", which keeps it for good at full opacity.
    Defaults::shared().set(ListShelf::showArchived, true);
    ReportCard* hiring = room.card("20260302-100000");
    ASSERT_NE(hiring, nullptr);
    // The two actions exclude each other: an archived card offers no "Archive".
    EXPECT_EQ(menuAction(hiring, "Archive"), nullptr);
    menuAction(hiring, "Unarchive")->trigger();
    // Each change raises the tick by one: 1 after this, 2 after the archiving below.
    EXPECT_EQ(state.tick(), 1);
    // The card is looked up again instead of using the earlier pointer, as the list may have made
    // new cards after the change.
    EXPECT_EQ(room.card("20260302-100000")->graphicsEffect(), nullptr);
    // The id is written to a list of kept conversations, so that age alone no longer archives this
    // one.
    EXPECT_EQ(Defaults::shared().textList("chats.kept"), QStringList{"20260302-100000"});

    // "Archive" hides it again while archived cards are not shown.
    Defaults::shared().set(ListShelf::showArchived, false);
    // The meeting was kept a moment ago and is visible with the switch off; archiving by hand
    // overrides that, and the count returns to 1.
    menuAction(room.card("20260302-100000"), "Archive")->trigger();
    EXPECT_EQ(state.tick(), 2);
    EXPECT_EQ(room.card("20260302-100000"), nullptr);
    EXPECT_EQ(room.header()->archivedSwitch()->text(), "Archived (1)");

    // The meeting still at work stays out of the Trash.
    QAction* toTrash = menuAction(room.card("20260302-090000"), "Move to Trash");
    EXPECT_TRUE(toTrash->property("destructive").toBool());
    // The action can be triggered for a working meeting but moves nothing: no entry reaches the
    // Trash and the run's status file stays in place.
    toTrash->trigger();
    EXPECT_TRUE(trash.trashed.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(data.runsDir("chat") + "/20260302-090000/status"));

    menuAction(room.card("20260310-090500"), "Move to Trash")->trigger();
    // Each run of the conversation goes to the Trash as its own entry: 090500, 091000 and 092000
    // make three.
    EXPECT_EQ(trash.trashed.size(), 3);
    // Only the roadmap is left. Hiring still exists but is archived, and archived cards are not
    // shown.
    EXPECT_EQ(cardIds(room), QStringList{"20260302-090000"});
}

TEST(ReportsPane, TheHubShowsEachListForItsPlace)
{
    FakeClock clock{nowReportsPane};
    ChatData data;
    layMeetings(data);
    AgentStore& store = data.store();
    HubState state;
    // Built once; the page inside it then follows the selection, so each step below changes the
    // state and asks for the page again.
    HubReadingPane reading(store, state, People::shared());

    state.setSelection(HubSelection::room("Sales"));
    // The cast gives null for a page of another class, so the next line also checks which kind of
    // pane was chosen.
    auto* room = qobject_cast<ReportsPane*>(reading.page());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(textReportsPane(room->header(), "title"), "Meeting room");
    EXPECT_EQ(cardIds(*room).size(), 2);  // every meeting, whatever the team
    EXPECT_NE(room->callButton(), nullptr);

    state.setSelection(HubSelection::briefs());
    auto* briefs = qobject_cast<ReportsPane*>(reading.page());
    ASSERT_NE(briefs, nullptr);
    EXPECT_EQ(textReportsPane(briefs->header(), "title"), "Briefs");
    EXPECT_EQ(cardIds(*briefs), QStringList{"20260310-080000"});

    state.setSelection(HubSelection::channel("Phone"));
    // Channels get a different class of pane, and the title in its header need not be the
    // channel's name: "Phone" becomes "Phone calls".
    auto* phone = qobject_cast<ChannelPane*>(reading.page());
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(textReportsPane(phone->header(), "title"), "Phone calls");
    EXPECT_EQ(phone->header()->findChild<IconTile*>("tile")->symbol(), "phone.fill");
}
