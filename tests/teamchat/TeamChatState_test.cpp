// Chat keys and the team chat window's state with its persisted settings.
#include "platform/Defaults.h"
#include "support/TestHome.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatSettings.h"
#include "teamchat/TeamChatState.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Kind = ChatID::Kind;
using Pane = TeamChatState::Pane;

// Lets a failed check print the kind's number and the id. The brackets keep a chat apart from
// "none" whatever its id.
std::string show(const std::optional<ChatID>& id)
{
    return id ? "[" + std::to_string(int(id->kind)) + "|" + id->value.toStdString() + "]" : "none";
}

}  // namespace

TEST(ChatID, KeysRoundTripAndMalformedKeysNameNoChat)
{
    // The rows fix how a key is cut: empty leading pieces are skipped, the next piece is the kind,
    // and what follows its colon is the id, unaltered. "::mission:m" gives mission and "m", while
    // "dm::x" gives dm and ":x". Kinds are matched by case, and "mirel" takes no id, so
    // "Mission:x" and "mirel:x" name nothing.
    const struct {
        const char* key;
        std::optional<ChatID> chat;
    } table[] = {
        {"mirel", ChatID::mirel()},
        {"mission:mission-abc", ChatID::mission("mission-abc")},
        {"meeting:20260101-080000", ChatID::meeting("20260101-080000")},
        {"dm:group-0a1b2c3d", ChatID::dm("group-0a1b2c3d")},
        {"dm:a:b", ChatID::dm("a:b")},   // later colons belong to the id
        {":dm:x", ChatID::dm("x")},      // a leading colon is an empty piece
        {"::mission:m", ChatID::mission("m")},
        {"dm::x", ChatID::dm(":x")},     // the second piece is kept as it is
        {"dm:", std::nullopt},
        {"mission", std::nullopt},
        {"mission:", std::nullopt},
        {"board:x", std::nullopt},
        {"person:x", std::nullopt},
        {"Mission:x", std::nullopt},
        {"Mirel", std::nullopt},
        {"mirel:x", std::nullopt},
        {"", std::nullopt},
        {":", std::nullopt},
    };
    for (const auto& row : table) {
        const auto parsed = ChatID::fromKey(QString::fromUtf8(row.key));
        EXPECT_EQ(show(parsed), show(row.chat)) << row.key;
        // The way back starts from the chat, not from the row's text: ":dm:x" and "dm:x" parse to
        // the same chat, so the text itself could not be expected back.
        if (row.chat) {
            EXPECT_EQ(ChatID::fromKey(row.chat->key()), row.chat) << row.key;
        }
    }
    // The loop would accept a key written with an extra leading colon, because parsing skips it.
    // These two pin the exact text, which matters because the settings store chats by key.
    EXPECT_EQ(ChatID::mission("mission-abc").key(), "mission:mission-abc");
    EXPECT_EQ(ChatID::mirel().key(), "mirel");
    // Equal chats hash equally; the case takes part in both.
    EXPECT_NE(ChatID::dm("x"), ChatID::meeting("x"));
    EXPECT_EQ(qHash(ChatID::dm("x")), qHash(*ChatID::fromKey("dm:x")));
    EXPECT_EQ(QSet<ChatID>({ChatID::dm("x"), ChatID::dm("x"), ChatID::meeting("x")}).size(), 2);
}

TEST(TeamAvatar, EqualityComparesPayloadsAndOptionalColours)
{
    const QColor red(255, 0, 0);
    EXPECT_EQ(TeamAvatar::emoji("🙂"), TeamAvatar::emoji("🙂"));
    EXPECT_NE(TeamAvatar::emoji("🙂"), TeamAvatar::emoji("🙂", red));
    EXPECT_NE(TeamAvatar::initial("A", red), TeamAvatar::symbol("A", red));
    EXPECT_EQ(TeamAvatar::initialOf("ann", red), TeamAvatar::initial("A", red));
    const TeamAvatar g = TeamAvatar::group({TeamAvatar::mirel(), TeamAvatar::initial("B", red)});
    EXPECT_EQ(g, TeamAvatar::group({TeamAvatar::mirel(), TeamAvatar::initial("B", red)}));
    // The same members in another order make another group, so a group cannot be compared as a
    // set.
    EXPECT_NE(g, TeamAvatar::group({TeamAvatar::initial("B", red), TeamAvatar::mirel()}));
    EXPECT_EQ(qHash(g), qHash(TeamAvatar::group({TeamAvatar::mirel(), TeamAvatar::initial("B", red)})));
}

// Reads the shared state, where the later cases build their own on a separate Defaults file. It
// therefore holds only in a home where nothing has been stored yet; a case that wrote these
// settings to the shared Defaults in the same home would break it.
TEST(TeamChatState, FirstStartHasTheDefaults)
{
    TeamChatState& state = TeamChat::state();
    EXPECT_EQ(&state, &TeamChatState::shared());
    EXPECT_EQ(state.look().pins(), QStringList{"mirel"});
    EXPECT_TRUE(state.look().isPinned(ChatID::mirel()));
    EXPECT_TRUE(state.look().muted().isEmpty());
    EXPECT_TRUE(state.look().archivedChats().isEmpty());
    EXPECT_TRUE(state.look().collapsed().isEmpty());
    EXPECT_EQ(state.look().listStyle(), TeamListStyle::messages);
    EXPECT_EQ(state.look().reactionStyle(), TeamReactionStyle::slack);
    EXPECT_EQ(state.tab(), TeamChatState::Tab::chats);
    EXPECT_EQ(state.pane(), Pane::thread);
    EXPECT_EQ(state.look().threadWidth(), 700);
    EXPECT_EQ(state.look().windowWidth(), 1100);
    EXPECT_EQ(state.profileTab(), "Members");
    EXPECT_FALSE(state.selected());
    // Reading writes nothing.
    EXPECT_FALSE(Defaults::shared().contains("teamchat.pins"));
}

// Bad values sit beside good ones in one file, so the case also shows that a rejected setting does
// not drag down its neighbours: archived, reactionStyle and collapsed still come through.
TEST(TeamChatState, StoredValuesOfTheWrongKindOrUnknownStylesGiveTheDefaults)
{
    Defaults d(Defaults::pathFor("test.teamchat"));
    d.setText("teamchat.pins", "mirel");                 // not a list
    // One number spoils the whole list: "dm:x" is dropped with it, and muted comes out empty.
    d.setList("teamchat.muted", QJsonArray{"dm:x", 3});  // not a list of texts
    d.setTextList("teamchat.archived", {"mission:m"});
    // Style names are matched by case: the stored name is "slack", as the last check shows, so
    // "Slack" is unknown and the style falls back to messages.
    d.setText("teamchat.listStyle", "Slack");
    d.setText("teamchat.reactionStyle", "discord");
    d.setTextList("teamchat.collapsed", {"Missions"});
    TeamChatState state(&d);
    EXPECT_EQ(state.look().pins(), QStringList{"mirel"});
    EXPECT_TRUE(state.look().muted().isEmpty());
    EXPECT_EQ(state.look().archivedChats(), QSet<QString>{"mission:m"});
    EXPECT_EQ(state.look().listStyle(), TeamListStyle::messages);
    EXPECT_EQ(d.text("teamchat.listStyle"), "Slack");  // left until the style changes
    EXPECT_EQ(state.look().reactionStyle(), TeamReactionStyle::discord);
    EXPECT_EQ(state.look().collapsed(), QSet<QString>{"Missions"});
    state.look().setListStyle(TeamListStyle::slack);
    EXPECT_EQ(d.text("teamchat.listStyle"), "slack");
}

TEST(TeamChatState, SettingsSurviveARestart)
{
    // Both halves open this one path. The inner braces end the first state and then the Defaults
    // it was given (reverse order of declaration) before the second pair reads the file.
    const QString path = Defaults::pathFor("test.teamchat");
    {
        Defaults d(path);
        TeamChatState state(&d);
        // The pin joins the default list rather than replacing it, so "mirel" is still first after
        // the restart.
        state.look().togglePin(ChatID::mission("mission-a"));
        state.look().toggle(TeamChatLook::KeySet::muted, ChatID::dm("x"));
        state.look().toggle(TeamChatLook::KeySet::archivedChats, ChatID::meeting("m"));
        state.look().toggle(TeamChatLook::KeySet::archivedChats, ChatID::dm("y"));
        state.look().toggle(TeamChatLook::KeySet::archivedChats, ChatID::dm("y"));
        state.look().setCollapsed({"Groups"});
        state.look().setReactionStyle(TeamReactionStyle::apple);
        state.open(ChatID::dm("x"));
        state.setSelected(std::nullopt);  // leaves the stored key
    }
    Defaults d(path);
    TeamChatState state(&d);
    EXPECT_EQ(state.look().pins(), (QStringList{"mirel", "mission:mission-a"}));
    EXPECT_EQ(state.look().muted(), QSet<QString>{"dm:x"});
    EXPECT_EQ(state.look().archivedChats(), QSet<QString>{"meeting:m"});
    EXPECT_EQ(state.look().collapsed(), QSet<QString>{"Groups"});
    EXPECT_EQ(state.look().reactionStyle(), TeamReactionStyle::apple);
    EXPECT_EQ(d.get(TeamChatSettings::selected), "dm:x");
    EXPECT_FALSE(state.selected());  // the selection comes back only through the window's start
}

TEST(TeamChatState, PinningTwiceUnpinsAndRemovesEveryCopy)
{
    Defaults d(Defaults::pathFor("test.teamchat"));
    d.setTextList("teamchat.pins", {"dm:a", "mirel", "dm:a", "dm:b"});
    TeamChatState state(&d);
    // "dm:c" is absent, so the first toggle adds it and the second takes it out, leaving the other
    // four entries, duplicates included, in their order.
    state.look().togglePin(ChatID::dm("c"));
    state.look().togglePin(ChatID::dm("c"));
    EXPECT_EQ(state.look().pins(), (QStringList{"dm:a", "mirel", "dm:a", "dm:b"}));
    // One toggle on a key present twice removes both copies: {a, mirel, a, b} becomes {mirel, b}.
    // Removing just the first would leave the chat pinned.
    state.look().togglePin(ChatID::dm("a"));
    EXPECT_EQ(state.look().pins(), (QStringList{"mirel", "dm:b"}));
    EXPECT_EQ(d.textList("teamchat.pins"), (QStringList{"mirel", "dm:b"}));
}

TEST(TeamChatState, OpeningKeepsTheComposerOnlyForTheSameChat)
{
    Defaults d(Defaults::pathFor("test.teamchat"));
    TeamChatState state(&d);
    state.setTab(TeamChatState::Tab::team);
    state.open(ChatID::mirel());
    EXPECT_EQ(state.tab(), TeamChatState::Tab::chats);
    state.setAttachment(TeamChatAttachment{"a.png", QByteArray("png"), std::nullopt});
    state.setEmojiOpen(true);
    // Reopening the chat that is already selected must leave the composer alone, or the picked
    // file would be lost.
    state.open(ChatID::mirel());
    EXPECT_TRUE(state.attachment());
    EXPECT_TRUE(state.emojiOpen());
    // A different chat clears both, so a file picked for one chat is not left waiting in another's
    // composer.
    state.open(ChatID::dm("x"));
    EXPECT_FALSE(state.attachment());
    EXPECT_FALSE(state.emojiOpen());
    EXPECT_EQ(state.selected(), ChatID::dm("x"));
}

TEST(TeamChatState, PaneRuleMovesTheInsetAndClosesTheCard)
{
    Defaults d(Defaults::pathFor("test.teamchat"));
    TeamChatState state(&d);
    state.setPane(Pane::profile);
    state.setCard(QString("mirel"));
    EXPECT_EQ(state.look().chatInset(), 341);
    // Opening another chat keeps the profile open.
    state.open(ChatID::dm("y"));
    EXPECT_EQ(state.pane(), Pane::profile);
    EXPECT_EQ(state.look().chatInset(), 341);
    // With the profile open, the sidebar's limit lies above 1111.5 and at most at 1112. The half
    // matters: rounding the width to a whole number first would give 1112 and show the sidebar too
    // early.
    state.look().setWindowWidth(1111.5);
    EXPECT_TRUE(state.sidebarHidden());
    state.look().setWindowWidth(1112);
    EXPECT_FALSE(state.sidebarHidden());
    // Set again so the check after the pane change does not depend on whether opening the other
    // chat already closed the card.
    state.setCard(QString("mirel"));
    state.setPane(Pane::addMembers);
    EXPECT_EQ(state.look().chatInset(), 0);
    EXPECT_FALSE(state.card());
    // Between two panes that are not the profile the inset is left alone.
    state.look().setChatInset(12);
    // The inset of 12 is neither 0 nor 341, so the rule writing either value on the way from
    // addMembers to thread would show.
    state.setPane(Pane::thread);
    EXPECT_EQ(state.look().chatInset(), 12);
}

TEST(TeamChatState, NewChatEmptiesThePaneFieldsAndKeepsTheSelection)
{
    Defaults d(Defaults::pathFor("test.teamchat"));
    TeamChatState state(&d);
    state.open(ChatID::mission("m"));
    // Each field gets a value unlike its empty one, so a field that newChat() fails to reset is
    // caught by its own check below. A new form field needs a line in both halves.
    state.form().setPicks({"mirel"});
    state.form().setPickSearch("an");
    state.form().setGroupTopic("Plans");
    state.form().setGroupError(QString("No"));
    state.form().setCreating(true);
    state.form().setNewMessage("Hi");
    state.form().setChipPicked(QString("mirel"));
    // Starting from the profile means newChat() also has to bring the inset from 341 to 0 on its
    // way to addMembers.
    state.setPane(Pane::profile);
    state.newChat();
    EXPECT_TRUE(state.form().picks().isEmpty());
    EXPECT_TRUE(state.form().pickSearch().isEmpty());
    EXPECT_TRUE(state.form().groupTopic().isEmpty());
    EXPECT_FALSE(state.form().groupError());
    EXPECT_FALSE(state.form().creating());
    EXPECT_TRUE(state.form().newMessage().isEmpty());
    EXPECT_FALSE(state.form().chipPicked());
    EXPECT_EQ(state.pane(), Pane::addMembers);
    EXPECT_EQ(state.look().chatInset(), 0);
    EXPECT_EQ(state.selected(), ChatID::mission("m"));
}

TEST(TeamChatState, DraftsAndChangeSignals)
{
    Defaults d(Defaults::pathFor("test.teamchat"));
    TeamChatState state(&d);
    // Drafts belong to the state, not to these two owners, so the zero expected below covers the
    // draft calls as well as the two look calls.
    QSignalSpy look(&state.look(), &TeamChatLook::changed);
    QSignalSpy queue(&state.queue(), &TeamChatQueue::changed);
    EXPECT_EQ(state.draft(ChatID::dm("x")), "");
    state.setDraft(ChatID::dm("x"), "");
    EXPECT_TRUE(state.drafts().contains(ChatID::dm("x")));  // an empty draft is kept, not removed
    state.setDraft(ChatID::dm("x"), "hello");
    EXPECT_EQ(state.draft(ChatID::dm("x")), "hello");
    state.setDraft(ChatID::dm("x"), "hello");
    // 700 is the default width, so this sets what is already there and must stay silent.
    state.look().setThreadWidth(700);
    state.look().setSwipeTotal(30);  // not shown: no signal
    EXPECT_EQ(look.count() + queue.count(), 0);
    // The sent message's run named: busy is asked again, once.
    state.queue().setSentRun(ChatID::mirel(), "20260310-120000");
    state.queue().setSentRun(ChatID::mirel(), "20260310-120000");
    EXPECT_EQ(queue.count(), 1);
    state.look().bumpReactTick();
    EXPECT_EQ(state.look().reactTick(), 1);
    EXPECT_EQ(look.count(), 1);
}

// Each real change emits the one signal of its owner and no other, so a keystroke
// reaches only what shows its field.
TEST(TeamChatState, EachChangeEmitsTheSignalOfItsConcern)
{
    Defaults d(Defaults::pathFor("test.teamchat"));
    TeamChatState state(&d);
    const ChatID chat = ChatID::dm("x");
    enum Concern { typed, selection, search, form, queue, look };
    // The rows run in order on one state, so each must differ from what the rows before it left: a
    // width of 700 or the messages style would be the default and no change at all. "enqueue"
    // follows "queued" on the same chat, which the last check relies on.
    const struct {
        const char* what;
        std::function<void()> change;
        Concern concern;
    } cases[] = {
        {"draft", [&] { state.setDraft(chat, "h"); }, typed},
        {"attachment", [&] { state.setAttachment(TeamChatAttachment{"a.txt", {}, QString("text")}); }, typed},
        {"quote", [&] { state.setQuote(chat, TeamQuote{}); }, typed},
        {"emoji", [&] { state.setEmojiOpen(true); }, typed},
        {"selected", [&] { state.setSelected(chat); }, selection},
        {"pane", [&] { state.setPane(Pane::addMembers); }, selection},
        {"fresh chat", [&] { state.setFreshMirel(true); }, selection},
        {"search", [&] { state.setSearch("a"); }, search},
        {"group topic", [&] { state.form().setGroupTopic("t"); }, form},
        {"pick search", [&] { state.form().setPickSearch("a"); }, form},
        {"new message", [&] { state.form().setNewMessage("a"); }, form},
        {"picks", [&] { state.form().setPicks({"mirel"}); }, form},
        {"queued", [&] { state.queue().setQueued(chat, {TeamQueued{"one", std::nullopt}}); }, queue},
        {"enqueue", [&] { state.queue().enqueue(chat, TeamQueued{"two", std::nullopt}); }, queue},
        {"not started", [&] { state.queue().setNotStarted(chat, true); }, queue},
        {"sent", [&] { state.queue().setSentAt(chat, QDateTime::currentDateTime().addSecs(-60)); }, queue},
        {"shown", [&] { state.queue().setShown(chat, 40); }, queue},
        {"pins", [&] { state.look().togglePin(chat); }, look},
        {"muted", [&] { state.look().toggle(TeamChatLook::KeySet::muted, chat); }, look},
        {"list style", [&] { state.look().setListStyle(TeamListStyle::slack); }, look},
        {"thread width", [&] { state.look().setThreadWidth(500); }, look},
        {"react tick", [&] { state.look().bumpReactTick(); }, look},
    };
    for (const auto& c : cases) {
        // The spies are made afresh for each row, so counts start at zero and an earlier row's
        // signal cannot be charged to a later one.
        QSignalSpy typedSpy(&state, &TeamChatState::typedChanged);
        QSignalSpy selectionSpy(&state, &TeamChatState::selectionChanged);
        QSignalSpy searchSpy(&state, &TeamChatState::searchChanged);
        QSignalSpy formSpy(&state.form(), &NewChatForm::changed);
        QSignalSpy queueSpy(&state.queue(), &TeamChatQueue::changed);
        QSignalSpy lookSpy(&state.look(), &TeamChatLook::changed);
        c.change();
        // The counts are exact: a second emission for one change fails just as a stray one from
        // another owner does.
        EXPECT_EQ(typedSpy.count(), c.concern == typed ? 1 : 0) << c.what;
        EXPECT_EQ(selectionSpy.count(), c.concern == selection ? 1 : 0) << c.what;
        EXPECT_EQ(searchSpy.count(), c.concern == search ? 1 : 0) << c.what;
        EXPECT_EQ(formSpy.count(), c.concern == form ? 1 : 0) << c.what;
        EXPECT_EQ(queueSpy.count(), c.concern == queue ? 1 : 0) << c.what;
        EXPECT_EQ(lookSpy.count(), c.concern == look ? 1 : 0) << c.what;
    }
    // Both rows' entries are there, oldest first: enqueue() put "two" behind "one" and did not
    // replace the list.
    EXPECT_EQ(state.queue().queued().value(chat), (QList<TeamQueued>{{"one", std::nullopt}, {"two", std::nullopt}}));
}
