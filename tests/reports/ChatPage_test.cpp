// The conversation pane and the mission chat as data: which rows show for
// meetings, briefs and the chats of each channel, the meeting header's capsules
// and agenda, the composer's prompt, busy state and screenshot; and which
// conversation the mission chat shows, with its header and prompt.
#include "reports/ChatPage.h"
#include "reports/MissionChatPage.h"

#include "app/Mirel.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"

#include <gtest/gtest.h>

namespace {

// The name "chat" ties this agent to the run folders and the waiting screenshot made for "chat"
// below. The symbol and the summary are what an empty page shows.
Agent assistant() { return Agent{"chat", "sparkles", "Your chief of staff.", {}, std::nullopt}; }

// A conversation of one run folder of the assistant, with what `lay` writes into it.
Conversation one(DataFolder& data, const QString& id, const std::function<void(DataFolder::RunFolder&)>& lay)
{
    DataFolder::RunFolder folder = data.run("chat", id, "Hi");
    // Set before `lay` runs, so a case can still replace the status.
    folder.status("done");
    lay(folder);
    // The folder is read last, because what `lay` writes has to be on disk by then.
    return Conversation{id, {*folder.read()}};
}

}  // namespace

TEST(ChatPage, RowsByKindAndChannel)
{
    DataFolder data;
    const struct {
        const char* name;
        std::function<void(DataFolder::RunFolder&)> lay;
        bool meeting, brief, backRow;
        const char* symbol;
        QString title;
        QString help;
    } cases[] = {
        {"typed", [](auto&) {}, false, false, true, "bubble.left.fill", "On this computer", "All chats on this computer"},
        {"telegram", [](auto& r) { r.kind("telegram"); }, false, false, true, "paperplane.fill", "Telegram", "All chats telegram"},
        {"phone", [](auto& r) { r.kind("phone"); }, false, false, true, "phone.fill", "Phone calls", "All chats phone calls"},
        {"voice", [](auto& r) { r.kind("voice"); }, false, false, true, "waveform", "Talk to " + Mirel::name(),
         "All chats talk to " + Mirel::name().toLower()},
        {"dm", [](auto& r) { r.kind("dm"); }, false, false, true, "bubble.left.fill", "On this computer", "All chats on this computer"},
        {"brief", [](auto& r) { r.kind("brief"); }, false, true, false, "", "", ""},
        {"board", [](auto& r) { r.kind("board"); }, true, false, false, "", "", ""},
    };
    // Gives each case a run folder of its own, from 20260310-080000 to 20260310-080006.
    int n = 0;
    for (const auto& c : cases) {
        const Conversation chat = one(data, QString("20260310-08000%1").arg(n++), c.lay);
        const ChatPage page = ChatPage::of(assistant(), chat, std::nullopt);
        EXPECT_EQ(page.meeting, c.meeting) << c.name;
        EXPECT_EQ(page.brief, c.brief) << c.name;
        EXPECT_EQ(page.backRow, c.backRow) << c.name;
        // Briefs and meetings have no back row, so its symbol, title and help stay empty. They
        // still show a transcript and take replies.
        EXPECT_EQ(page.backSymbol, c.symbol) << c.name;
        EXPECT_EQ(page.backTitle, c.title) << c.name;
        // The help is "All chats " and the title in lower case: "Phone calls" gives "All chats
        // phone calls".
        EXPECT_EQ(page.backHelp, c.help) << c.name;
        EXPECT_TRUE(page.transcript) << c.name;
        EXPECT_EQ(page.placeholder, "Reply to " + Mirel::name() + "…") << c.name;
    }

    // A conversation without turns is an ordinary chat on this computer.
    const ChatPage bare = ChatPage::of(assistant(), Conversation{"x", {}}, std::nullopt);
    // With no turn there is no kind to read, so the page falls back to the same back row as a
    // typed chat.
    EXPECT_TRUE(bare.backRow);
    EXPECT_EQ(bare.kind, std::nullopt);
    EXPECT_EQ(bare.backTitle, "On this computer");
    EXPECT_FALSE(bare.busy);
}

TEST(ChatPage, TheMeetingHeader)
{
    DataFolder data;
    const struct {
        const char* name;
        std::function<void(DataFolder::RunFolder&)> lay;
        QStringList capsules;
        // A missing agenda file gives no line at all, while an empty one gives "About: " with
        // nothing after it. The text is trimmed first.
        std::optional<QString> about;
        // The space under the header is 2 with an agenda line and 8 without one.
        int bottom;
    } cases[] = {
        {"two attendees and an agenda",
         [](auto& r) { r.file("attendees", "Scout, Scribe\n").file("agenda", "  Plan the launch\n"); },
         {"Scout", "Scribe"}, "About: Plan the launch", 2},
        {"no attendees file, no agenda", [](auto&) {}, {"(not recorded for older meetings)"}, std::nullopt, 8},
        {"an attendees file naming nobody, an empty agenda", [](auto& r) { r.file("attendees", " \n").file("agenda", ""); },
         {"(not recorded for older meetings)"}, "About: ", 2},
        {"pieces between commas without a space stay one name", [](auto& r) { r.file("attendees", "Ann,Bo, , Cy"); },
         {"Ann,Bo", "Cy"}, std::nullopt, 8},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Marks each run as a meeting before the case adds its files, so the table lists only what
        // differs.
        const Conversation chat = one(data, QString("20260310-09000%1").arg(n++), [&](auto& r) {
            r.kind("board");
            c.lay(r);
        });
        const ChatPage page = ChatPage::of(assistant(), chat, std::nullopt);
        EXPECT_TRUE(page.meeting) << c.name;
        EXPECT_FALSE(page.backRow) << c.name;
        // Names are split at a comma followed by a space, and empty pieces are dropped. "Ann,Bo, ,
        // Cy" gives "Ann,Bo", an empty piece and "Cy", so two capsules remain. If no name is left,
        // the fallback text stands in.
        EXPECT_EQ(page.capsules, c.capsules) << c.name;
        EXPECT_EQ(page.about, c.about) << c.name;
        EXPECT_EQ(page.headerBottom, c.bottom) << c.name;
    }
}

TEST(ChatPage, ANewChatAndTheComposersSetUp)
{
    DataFolder data;
    // A waiting screenshot carries the name of its agent, and the page takes it only if that is
    // the agent shown.
    const PendingImage mine{"chat", "PNG"};
    const PendingImage theirs{"mission-x", "PNG"};

    // No conversation at all means a new chat: no transcript and no back row, but the agent's
    // symbol and summary.
    const ChatPage fresh = ChatPage::of(assistant(), std::nullopt, mine);
    EXPECT_FALSE(fresh.transcript);
    EXPECT_FALSE(fresh.backRow);
    EXPECT_FALSE(fresh.meeting);
    EXPECT_FALSE(fresh.busy);
    EXPECT_EQ(fresh.emptySymbol, "sparkles");
    EXPECT_EQ(fresh.emptySummary, "Your chief of staff.");
    // A new chat says "Message", while an existing conversation says "Reply to".
    EXPECT_EQ(fresh.placeholder, "Message " + Mirel::name() + "…");
    EXPECT_EQ(fresh.image, QByteArray("PNG"));
    // A screenshot waiting for another agent is not this pane's.
    EXPECT_EQ(ChatPage::of(assistant(), std::nullopt, theirs).image, std::nullopt);

    // The last turn still working makes the composer busy; an earlier one does not.
    DataFolder::RunFolder first = data.run("chat", "20260310-100000", "One");
    first.status("working");
    DataFolder::RunFolder second = data.run("chat", "20260310-100100", "Two");
    second.status("done");
    // The place in the list decides, not the time in the folder name: the working turn from 10:00
    // is put last here, so the composer is busy. In the other order it comes first and does not
    // count.
    EXPECT_TRUE(ChatPage::of(assistant(), Conversation{"a", {*second.read(), *first.read()}}, std::nullopt).busy);
    EXPECT_FALSE(ChatPage::of(assistant(), Conversation{"a", {*first.read(), *second.read()}}, std::nullopt).busy);
}

TEST(MissionChatPage, TheNewestConversationOrTheInvitation)
{
    ChatData data;
    data.agent("chat").agent("helper");
    data.mission("mission-x", QJsonObject{{"title", "Morning News"}});
    // A plain run of the mission with a report, next to the two chat runs. It must not be taken
    // for a conversation.
    data.run("mission-x", "20260310-060000").report("pull");
    data.chatRun("mission-x", "20260310-070000", "Old question").sessionID("s1");
    // Its own session id makes this a second conversation instead of another turn of the first. It
    // is the newer one and still working.
    data.chatRun("mission-x", "20260310-080000", "New question", "working", QString("chat")).sessionID("s2");
    AgentStore& store = data.store();
    const Agent mission = *store.views().agentNamed("mission-x");

    // The last argument asks for a new chat. With false the page picks the newest conversation,
    // 08:00 over 07:00.
    const MissionChatPage shown = MissionChatPage::of(mission, store, false);
    ASSERT_TRUE(shown.chat);
    EXPECT_EQ(shown.chat->id, "20260310-080000");
    EXPECT_EQ(shown.header, "Chat about Morning News");
    EXPECT_EQ(shown.placeholder, "Reply…");
    EXPECT_TRUE(shown.busy);

    // "New": no conversation, the invitation's prompt, nothing busy.
    const MissionChatPage fresh = MissionChatPage::of(mission, store, true);
    EXPECT_EQ(fresh.chat, std::nullopt);
    EXPECT_EQ(fresh.placeholder, "Ask about Morning News…");
    // The run from 08:00 is still working, but it belongs to a conversation that is not shown, so
    // the new chat is free.
    EXPECT_FALSE(fresh.busy);

    // Agents without a mission and without conversations.
    const MissionChatPage mirel = MissionChatPage::of(*store.views().agentNamed("chat"), store, false);
    EXPECT_EQ(mirel.chat, std::nullopt);
    EXPECT_EQ(mirel.header, "Chat about " + Mirel::name());
    EXPECT_EQ(mirel.placeholder, "Ask about " + Mirel::name() + "…");
    // With no mission title the header uses the agent's own name with a capital: "helper" becomes
    // "Helper".
    EXPECT_EQ(MissionChatPage::of(*store.views().agentNamed("helper"), store, false).header, "Chat about Helper");
}
