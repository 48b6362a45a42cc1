// The sidebar's list as data: search, pins, archive, sections and folding,
// the empty texts, the highlighted chat, and the keyed model that reports only
// the rows that changed.
#include "support/QtPrinting.h"
#include "teamchat/list/ChatListModel.h"
#include "teamchat/list/TeamChatList.h"
#include "teamchat/TeamChatState.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Item = TeamChatList::Item;
using Kind = Item::Kind;

namespace {

TeamChatSummary row(const ChatID& id, const QString& title, const QString& preview = {}, int unread = 0)
{
    TeamChatSummary s;
    s.id = id;
    s.title = title;
    s.preview = preview;
    s.unread = unread;
    return s;
}

// The summaries as the model gives them: pinned ones flagged.
QList<TeamChatSummary> chats()
{
    auto news = row(ChatID::mission("news"), "News", "three stories", 2);
    auto parcels = row(ChatID::mission("parcels"), "parcel tracker", "delivered", 1);
    parcels.archived = true;
    parcels.pinned = true;
    auto mirel = row(ChatID::mirel(), "Mirel", "Sure.");
    mirel.pinned = true;
    auto ann = row(ChatID::dm("ann"), "Ann", "see you", 1);
    ann.pinned = true;
    auto weather = row(ChatID::mission("weather"), "Weather", "rain", 1);
    return {mirel, ann, news, parcels, weather};
}

QStringList ids(const QList<Item>& items)
{
    QStringList out;
    for (const Item& i : items) out << i.id;
    return out;
}

QStringList titles(const QList<TeamChatSummary>& rows)
{
    QStringList out;
    for (const TeamChatSummary& r : rows) out << r.title;
    return out;
}

}  // namespace

TEST(ChatListBuild, SearchTrimsSpacesAndTabsAndIgnoresCase)
{
    const QStringList pins{"mirel", "dm:ann"};
    struct Case {
        QString search;
        QString query;
        QStringList shown;
    };
    const QList<Case> cases{
        {"", "", {"Mirel", "Ann", "News", "parcel tracker", "Weather"}},
        {"   ", "", {"Mirel", "Ann", "News", "parcel tracker", "Weather"}},
        {" \tPARCEL ", "PARCEL", {"parcel tracker"}},
        {"STORIES", "STORIES", {"News"}},
        {"\nnews", "\nnews", {}},  // line breaks are not trimmed
        {"zzz", "zzz", {}},
    };
    for (const Case& c : cases) {
        const auto g = TeamChatList::groups(chats(), c.search, pins);
        EXPECT_EQ(g.query, c.query) << c.search.toStdString();
        EXPECT_EQ(titles(g.shown), c.shown) << c.search.toStdString();
    }
    EXPECT_EQ(TeamChatList::emptyText(""), "No chats yet.");
    EXPECT_EQ(TeamChatList::emptyText("zzz"), "No chats match “zzz”.");
}

TEST(ChatListBuild, PinsFollowPinOrderAndAnArchivedPinShowsOnlyUnderArchived)
{
    const QStringList pins{"dm:ann", "mission:parcels", "dm:gone", "mirel"};
    const auto g = TeamChatList::groups(chats(), "", pins);
    EXPECT_EQ(titles(g.pinned), (QStringList{"Ann", "Mirel"}));
    EXPECT_EQ(titles(g.others), (QStringList{"News", "Weather"}));
    EXPECT_EQ(titles(g.archived), (QStringList{"parcel tracker"}));

    // The messages style: one line of tiles, the rest, then the closed archive with its unread sum.
    const QList<Item> messages = TeamChatList::build(chats(), "", pins, {}, TeamListStyle::messages);
    EXPECT_EQ(ids(messages), (QStringList{"tiles|dm:ann|mirel", "rest|mission:news", "rest|mission:weather",
                                          "header|Archived"}));
    EXPECT_EQ(titles(messages[0].rows), (QStringList{"Ann", "Mirel"}));
    EXPECT_TRUE(messages[3].collapsed);
    EXPECT_EQ(messages[3].unread, 1);

    // Sections: Pinned, Missions, Direct messages (none left), Archived; opening Archived stores the marker.
    const QSet<QString> open{"Archived+open"};
    const QList<Item> sections = TeamChatList::build(chats(), "", pins, open, TeamListStyle::sections);
    EXPECT_EQ(ids(sections), (QStringList{"header|Pinned", "Pinned|dm:ann", "Pinned|mirel", "header|Missions",
                                          "Missions|mission:news", "Missions|mission:weather", "header|Archived",
                                          "Archived|mission:parcels"}));
    EXPECT_EQ(TeamChatList::toggled("Archived", {}, ""), open);
    EXPECT_EQ(TeamChatList::toggled("Archived", open, ""), QSet<QString>{});
}

TEST(ChatListBuild, FoldedSectionsSumTheirUnreadAndOpenWhileSearching)
{
    const QSet<QString> folded{"Missions"};
    const QList<Item> slack = TeamChatList::build(chats(), "", {}, folded, TeamListStyle::slack);
    // Without pins, Mirel and Ann are ordinary rows (their flag keeps them off the list of others).
    EXPECT_EQ(ids(slack), (QStringList{"header|Missions", "header|Archived"}));
    EXPECT_TRUE(slack[0].collapsed);
    EXPECT_EQ(slack[0].unread, 3);

    // While searching every section shows open; a click stores it folded for later.
    const QList<Item> searching = TeamChatList::build(chats(), "e", {}, folded, TeamListStyle::slack);
    EXPECT_EQ(ids(searching), (QStringList{"header|Missions", "Missions|mission:news", "Missions|mission:weather",
                                           "header|Archived", "Archived|mission:parcels"}));
    EXPECT_FALSE(searching[0].collapsed);
    EXPECT_EQ(searching[0].unread, 0);
    EXPECT_EQ(TeamChatList::toggled("Missions", {}, "e"), folded);
    EXPECT_EQ(TeamChatList::toggled("Missions", folded, ""), QSet<QString>{});

    // Nothing at all, and nothing matching.
    EXPECT_EQ(ids(TeamChatList::build({}, "", {}, {}, TeamListStyle::messages)), QStringList{"empty"});
    const QList<Item> none = TeamChatList::build(chats(), " zz ", {}, {}, TeamListStyle::sections);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].text, "No chats match “zz”.");
}

TEST(ChatListBuild, TheOpenChatIsHighlightedOnlyWithItsThreadOrProfile)
{
    TeamChatState state;
    state.open(ChatID::dm("ann"));
    EXPECT_TRUE(TeamChatList::isSelected(ChatID::dm("ann"), state));
    EXPECT_FALSE(TeamChatList::isSelected(ChatID::dm("Ann"), state));
    state.setPane(TeamChatState::Pane::profile);
    EXPECT_TRUE(TeamChatList::isSelected(ChatID::dm("ann"), state));
    state.newChat();
    EXPECT_FALSE(TeamChatList::isSelected(ChatID::dm("ann"), state));
    state.setPane(TeamChatState::Pane::thread);
    EXPECT_TRUE(TeamChatList::isSelected(ChatID::dm("ann"), state));
}

TEST(ChatListBuild, TheKeyedModelReportsOnlyTheRowsThatChanged)
{
    ChatListModel model;
    QList<TeamChatSummary> rows = chats();
    const auto build = [&] { return TeamChatList::build(rows, "", {"mirel", "dm:ann"}, {"Archived+open"}, TeamListStyle::sections); };
    model.setItems(build());
    ASSERT_EQ(model.rowCount(), 8);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // The same list: nothing at all.
    model.setItems(build());
    EXPECT_EQ(changed.count() + inserted.count() + removed.count(), 0);

    // One preview changes: that one row.
    rows[2].preview = "four stories";
    model.setItems(build());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toModelIndex().data(ChatListModel::IdRole).toString(), "Missions|mission:news");
    EXPECT_EQ(inserted.count() + removed.count(), 0);

    // A new chat in the middle: one insertion, the rows around it untouched.
    changed.clear();
    rows.insert(3, row(ChatID::mission("alerts"), "Alerts"));
    model.setItems(build());
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ids(model.items()), ids(build()));

    // The highlight moves: the row it leaves and the row it reaches.
    model.setSelected(ChatID::mission("news"));
    changed.clear();
    model.setSelected(ChatID::mirel());
    ASSERT_EQ(changed.count(), 2);
    QStringList touched;
    for (const auto& args : changed) touched << args.first().toModelIndex().data(ChatListModel::IdRole).toString();
    EXPECT_EQ(touched, (QStringList{"Pinned|mirel", "Missions|mission:news"}));
}
