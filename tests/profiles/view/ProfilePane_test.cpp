// The profile pane on real widgets over a fixture data folder: the two faces,
// the header's Close, Back and Edit, Esc stepping back, the info card, the tabs
// and Clear status; drawn light and dark for a look.
#include "agents/People.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "platform/Defaults.h"
#include "profiles/view/ActionTile.h"
#include "profiles/view/AgentCardView.h"
#include "profiles/view/FactsBox.h"
#include "profiles/view/ProfilePane.h"
#include "profiles/view/ProfileRow.h"
#include "profiles/view/ProfileTabBlock.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/TeamChatState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QScrollArea>
#include <QTest>
#include <QJsonArray>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

namespace {

using Pane = TeamChatState::Pane;

// The search goes through all descendants and counts hidden tiles too. The texts come in the order
// of the widget tree, so the exact lists in the tests also pin the order of the tiles.
QStringList tileTitles(const QWidget* root)
{
    QStringList out;
    for (const ActionTile* t : root->findChildren<ActionTile*>()) out << t->text();
    return out;
}

QStringList rowTitles(const QWidget* root)
{
    QStringList out;
    for (const ProfileRow* r : root->findChildren<ProfileRow*>()) out << r->title();
    return out;
}

// Lets the pane's queued remake run.
void settle()
{
    // The plain call delivers what is queued but leaves deleteLater requests made outside a
    // running event loop. The second call names that event type, so replaced widgets are really
    // gone and findChildren cannot turn up rows or buttons of the face before.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A data folder with one of each case the tests need: a mission with a finished run, a paused
// mission, a person with a one to one chat, and a group of that person and the assistant. SetUp
// fills the folder first and makes the pane last; a test then calls open() and reads the pane's
// widgets.
class ProfilePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.agent("chat", "Chief of staff.");
        data.mission("news", {{"title", "News"},
                              {"lead", "nobody"},
                              {"brief", "Watch the news"},
                              {"satellites", QJsonArray{ChatData::satellite("scout")}}});
        // The address in this result is what fills the mission's Links tab later, where it is
        // listed as "example.com".
        data.run("news", "20260310-080000", "Pull").report("pull").result("See https://www.example.com/a\n");
        data.mission("paused", {{"title", "Paused"}}).agentFile("paused", "done", "paused\n");
        data.person("bo", DataFolder::personObject("bo", "Bo"));
        data.agent("person-bo");
        data.dmRun("person-bo", "20260308-093000", "person:bo", "Hello Bo");
        // Two runs of different agents, one second apart, become one group chat because both carry
        // the same group id. Bo's run of 8 March has no group file and stays the one to one chat.
        data.dmRun("chat", "20260304-090000", "mirel").file("group", "group-000000bb");
        data.dmRun("person-bo", "20260304-090001", "person:bo").file("group", "group-000000bb");
        GroupRoster::saveRoster("group-000000bb", {"mirel", "person:bo"});
        store = &data.store();
        pane = std::make_unique<ProfilePane>(*store, state, People::shared());
    }

    // Finds a chat by its number of members, the user not counted: 1 gives the chat with Bo, 2 the
    // group. The first match wins. When nothing matches, the failure is recorded without stopping
    // the test, so some chat must still be returned.
    ChatID direct(qsizetype members)
    {
        for (const DirectChat& c : DirectChats::directChats(*store))
            if (c.members.size() == members) return ChatID::dm(c.id);
        ADD_FAILURE() << "no direct chat of " << members;
        return ChatID::mirel();
    }
    // The pane is refreshed directly here, so a caller can read its widgets without settle().
    // After a click on the pane itself the remake is queued, and settle() is needed.
    void open(const ChatID& chat)
    {
        state.open(chat);
        state.setPane(Pane::profile);
        pane->refresh();
    }

    // Noon on the day of the "news" run, which started at 08:00, so the fixture's dates do not
    // drift with the real day.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ChatData data;
    AgentStore* store = nullptr;
    // Members are made in the order they are declared: the folder must exist before the defaults
    // take a path in it, and the defaults before the state takes their address.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("s.json")};
    TeamChatState state{&defaults};
    // Declared last and so destroyed first, while the state and the data it was made with are
    // still there.
    std::unique_ptr<ProfilePane> pane;
};

}  // namespace

TEST_F(ProfilePaneTest, AOneToOneChatOpensOnItsCardAGroupOnItsProfile)
{
    open(direct(1));
    ASSERT_NE(pane->cardView(), nullptr);
    EXPECT_EQ(pane->cardView()->card().contact().id, "person:bo");
    EXPECT_EQ(pane->headerButton()->toolTip(), "Close");
    // The pane is not shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() asks whether the button would show if the pane did.
    EXPECT_FALSE(pane->editButton()->isVisibleTo(pane.get()));
    EXPECT_FALSE(tileTitles(pane->content()).contains("Message"));

    open(direct(2));
    EXPECT_EQ(pane->cardView(), nullptr);
    ASSERT_NE(pane->tabBlock(), nullptr);
    EXPECT_EQ(pane->tabBlock()->names(), (QStringList{"Members", "Links"}));
    // The roster holds two entries, yet three rows show: the user comes first as "You", then the
    // members in roster order, the assistant under its current name.
    EXPECT_EQ(rowTitles(pane->tabBlock()), (QStringList{"You", Mirel::name(), "Bo"}));
}

TEST_F(ProfilePaneTest, EditShowsOnlyOnTheAssistantsOwnProfileAndEscStepsBack)
{
    open(ChatID::mirel());
    EXPECT_TRUE(pane->editButton()->isVisibleTo(pane.get()));
    EXPECT_EQ(pane->headerButton()->toolTip(), "Close");

    // A member row opens that mission's card; the header then goes back.
    ProfileRow* news = nullptr;
    for (ProfileRow* r : pane->tabBlock()->findChildren<ProfileRow*>())
        if (r->title() == "News") news = r;
    ASSERT_NE(news, nullptr);
    news->click();
    // The click changes the state at once, but the pane still has its old face until settle() lets
    // the remake run.
    EXPECT_EQ(state.card(), std::optional<QString>("news"));
    settle();
    ASSERT_NE(pane->cardView(), nullptr);
    EXPECT_EQ(pane->headerButton()->toolTip(), "Back to " + Mirel::name());
    EXPECT_FALSE(pane->editButton()->isVisibleTo(pane.get()));

    // One step back only: Esc drops the card and leaves the profile pane open. With no card left,
    // the header button closes the pane and the thread shows again.
    pane->escape();
    EXPECT_EQ(state.card(), std::nullopt);
    EXPECT_EQ(state.pane(), Pane::profile);
    settle();
    EXPECT_EQ(pane->cardView(), nullptr);
    pane->headerButton()->click();
    EXPECT_EQ(state.pane(), Pane::thread);
}

TEST_F(ProfilePaneTest, InfoCardTabsAndClearStatus)
{
    open(ChatID::mission("news"));
    EXPECT_EQ(pane->content()->findChildren<FactsBox*>().size(), 1);
    EXPECT_EQ(tileTitles(pane->content()), (QStringList{"Run Now", "Set a Status", "Edit", "Memory", "Files"}));
    EXPECT_EQ(pane->tabBlock()->names(), (QStringList{"Members", "Reports", "Links", "People"}));

    // Picking a tab is remembered by the window and shown at the next turn.
    QAbstractButton* links = nullptr;
    // The tabs are looked up by their text among all buttons of the block.
    for (QAbstractButton* b : pane->tabBlock()->findChildren<QAbstractButton*>())
        if (b->text() == "Links") links = b;
    ASSERT_NE(links, nullptr);
    links->click();
    EXPECT_EQ(state.profileTab(), "Links");
    settle();
    EXPECT_EQ(pane->tabBlock()->visible(), std::optional<QString>("Links"));
    EXPECT_EQ(rowTitles(pane->tabBlock()), QStringList{"example.com"});

    // A chat with nothing to say about it has no info card.
    open(ChatID::dm("nothing-here"));
    EXPECT_TRUE(pane->content()->findChildren<FactsBox*>().isEmpty());

    open(ChatID::mission("paused"));
    QAbstractButton* clear = nullptr;
    for (QAbstractButton* b : pane->content()->findChildren<QAbstractButton*>())
        if (b->toolTip() == "Clear status") clear = b;
    ASSERT_NE(clear, nullptr);
    clear->click();
    // The click removes the "done" file that SetUp wrote for this mission; its presence is what
    // made it paused.
    EXPECT_FALSE(QFileInfo::exists(data.agentDir("paused") + "/done"));
    store = &data.store();
    settle();
    // This holds only after settle(): until the deferred deletes have run, the old button could
    // still be found under the pane.
    for (QAbstractButton* b : pane->content()->findChildren<QAbstractButton*>()) EXPECT_NE(b->toolTip(), "Clear status");
}

// At the pane's usual width every tile's title is read whole, on two lines where
// one is too narrow; and a profile that fits shows no scroll bar.
TEST_F(ProfilePaneTest, TileTitlesReadWholeAndAProfileThatFitsShowsNoScrollBar)
{
    open(ChatID::mission("news"));
    // Far taller than the profile needs, so that only the width of 340 bears on how the titles
    // break.
    pane->resize(340, 2000);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    settle();
    const QList<ActionTile*> tiles = pane->content()->findChildren<ActionTile*>();
    ASSERT_EQ(tiles.size(), 5);
    for (const ActionTile* tile : tiles) {
        // Joining the lines with one space must give back the full title, so a shortened or
        // dropped word fails. A title broken into "Set a" and "Status", say, joins to "Set a
        // Status" and passes.
        EXPECT_EQ(tile->titleLines().join(' '), tile->text()) << tile->text().toStdString() << " at " << tile->width();
        EXPECT_LE(tile->titleLines().size(), 2);
    }
    EXPECT_EQ(tiles[0]->titleLines(), QStringList{"Run Now"});

    // The assistant's profile just fits the usual height: its bar takes no room and
    // draws nothing until the user scrolls.
    open(ChatID::mirel());
    pane->resize(340, 760);
    settle();
    QCoreApplication::processEvents();
    auto* scroll = pane->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Equal widths mean that the scroll bar takes nothing from the content.
    EXPECT_EQ(scroll->viewport()->width(), scroll->width());
    const QImage drawn = pane->grab().toImage();
    // Samples one column 6 pixels from the right edge, where a bar would be drawn: x is 334 at a
    // width of 340. Each tenth pixel between the top and bottom 60 must have the colour found at y
    // 60.
    const int x = pane->width() - 6;
    const QColor background = drawn.pixelColor(x, 60);
    for (int y = 60; y < drawn.height() - 60; y += 10) EXPECT_EQ(drawn.pixelColor(x, y), background) << "a bar at y " << y;
    pane->hide();
}

TEST_F(ProfilePaneTest, DrawnLightAndDark)
{
    const QList<std::pair<ChatID, QString>> faces{{ChatID::mission("news"), "ProfilePane-mission"},
                                                  {ChatID::mirel(), "ProfilePane-assistant"}};
    for (const auto& [chat, name] : faces) {
        open(chat);
        for (const Palette::Tone tone : {Palette::Tone::light, Palette::Tone::dark}) {
            // Starts from the application's palette and changes two roles, on the pane alone, so
            // other widgets keep their colours. Two faces in two tones give four pictures, such as
            // "ProfilePane-mission-dark".
            QPalette palette = QApplication::palette();
            const QColor window = tone == Palette::Tone::dark ? QColor(30, 30, 30) : QColor(246, 246, 246);
            palette.setColor(QPalette::Window, window);
            palette.setColor(QPalette::WindowText, tone == Palette::Tone::dark ? Qt::white : Qt::black);
            pane->setPalette(palette);
            const QImage image = Render::grab(pane.get(), QSize(340, 760));
            EXPECT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(340, 760));
            Render::save(image, name + (tone == Palette::Tone::dark ? "-dark" : "-light"));
        }
    }
}
