/*
 * Turns a render name into changes on the given team chat state and returns the size to draw.
 * apply() splits the name at colons: the second part picks the chat, the third a pane or action,
 * and further parts add samples or a width. The chat has to be opened before the action runs,
 * since several actions work on the selected chat. site() sets up a fixed arrangement instead and
 * uses the name only to decide whether the profile is shown. Both refresh the store first, because
 * the chats are chosen from its data.
 */
#include "teamchat/view/TeamChatScene.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/TeamListStyle.h"
#include "teamchat/TeamReactionStyle.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/view/TeamChatParts.h"

#include <QSet>
#include <QStringList>

namespace {

const QString sampleQuoteAuthor = QStringLiteral("Lead");
const QString sampleQuoteText =
    QStringLiteral("TL;DR: It was a quiet weekend, and the only new signal is CTO jobs being merged with security.");
const QString sampleQueued = QStringLiteral("and what did r/ClaudeAI say today?");
const QString heartbeat = QStringLiteral("mission:mission-check-heartbeat");
const QString parcelMission = QStringLiteral("mission-usps-package-9400111899223344556677");
const QString digestMember = QStringLiteral("mission-ai-agents/hn");

// The order of the tests matters: mission and satellites may each be unset and are checked before
// being dereferenced. A mission with an empty satellite list counts as having no members.
bool hasMembers(const Agent& agent)
{
    return agent.mission && agent.mission->satellites && !agent.mission->satellites->isEmpty();
}

QStringList firstNames(const QList<Agent>& agents, int count)
{
    // mid() stops at the end of the list, so fewer agents than count simply give fewer names.
    QStringList out;
    for (const Agent& agent : agents.mid(0, count)) out << agent.name;
    return out;
}

// Selects the chat named by the second part. A keyword that finds no match, such as "team" when no
// mission has members, leaves the selection as it was. A word that is no keyword is taken as a
// mission name without checking that the store has it.
void openChat(const QString& part, AgentStore& store, TeamChatState& state)
{
    const QList<Agent> missions = Contacts::missions(store);
    if (part == QLatin1String("mirel")) {
        state.open(ChatID::mirel());
    } else if (part == QLatin1String("meeting")) {
        const QList<Conversation> meetings = DirectChats::meetings(store);
        if (!meetings.isEmpty()) state.open(ChatID::meeting(meetings.first().id));
    } else if (part == QLatin1String("groupdm") || part == QLatin1String("dm1")) {
        const bool group = part == QLatin1String("groupdm");
        for (const DirectChat& chat : DirectChats::directChats(store)) {
            // One loop serves both keywords: "groupdm" skips chats with fewer than two members,
            // and "dm1" skips those with two or more. The first chat left is opened.
            if ((chat.members.size() >= 2) != group) continue;
            state.open(ChatID::dm(chat.id));
            break;
        }
    } else if (part.startsWith(QLatin1String("dm="))) {
        state.open(ChatID::dm(part.mid(3)));
    } else if (part == QLatin1String("team")) {
        for (const Agent& agent : missions) {
            if (!hasMembers(agent)) continue;
            state.open(ChatID::mission(agent.name));
            break;
        }
    } else if (part == QLatin1String("first")) {
        if (!missions.isEmpty()) state.open(ChatID::mission(missions.first().name));
    } else {
        state.open(ChatID::mission(part));
    }
}

// Applies the third part of the name; an unknown word changes nothing. The selection is read once
// at the top, so the actions that need a chat use the one openChat() left, and do nothing when
// there is none.
void paneOrAction(const QString& part, AgentStore& store, TeamChatState& state)
{
    using Pane = TeamChatState::Pane;
    const QList<Agent> missions = Contacts::missions(store);
    const auto selected = state.selected();
    if (part == QLatin1String("profile")) {
        state.setPane(Pane::profile);
    } else if (part.startsWith(QLatin1String("card="))) {
        state.setPane(Pane::profile);
        state.setCard(part.mid(5));
    } else if (part == QLatin1String("advanced")) {
        state.setPane(Pane::profile);
        state.setCard(QStringLiteral("mirel"));
    } else if (part == QLatin1String("orgchart")) {
        state.setPane(Pane::profile);
        state.setProfileTab(QStringLiteral("People"));
    } else if (part == QLatin1String("group")) {
        state.newChat();
        state.form().setPicks(firstNames(missions, 3));
    } else if (part == QLatin1String("repin")) {
        state.look().setListStyle(TeamListStyle::sections);
        state.look().setPins({heartbeat, QStringLiteral("mirel")});
        state.open(ChatID::mission(parcelMission));
    } else if (part == QLatin1String("chips")) {
        state.newChat();
        const QStringList picks = firstNames(missions, 2) << digestMember;
        state.form().setPicks(picks);
        // digestMember was appended last, so this picks that chip even when there are no missions,
        // and last() is never called on an empty list.
        state.form().setChipPicked(picks.last());
        state.form().setPickSearch(QStringLiteral("red"));
    } else if (part == QLatin1String("newagent")) {
        state.setPane(Pane::newAgent);
    } else if (part == QLatin1String("newchat")) {
        state.newChat();
    } else if (part == QLatin1String("name")) {
        state.newChat();
        state.form().setPicks(firstNames(missions, 3));
        state.setPane(Pane::nameGroup);
    } else if (part == QLatin1String("pins")) {
        state.look().setPins({QStringLiteral("mirel"), QStringLiteral("mission:mission-ai-agents"), heartbeat});
    } else if (part == QLatin1String("mention")) {
        if (selected) state.setDraft(*selected, QStringLiteral("@"));
    } else if (part.startsWith(QLatin1String("list-"))) {
        // The prefix is five characters long, so "list-sections" passes "sections" on. A name that
        // from() does not know falls back to messages here, and to slack for the reaction style
        // below.
        state.look().setListStyle(TeamListStyles::from(part.mid(5)).value_or(TeamListStyle::messages));
    } else if (part.startsWith(QLatin1String("style-"))) {
        state.look().setReactionStyle(TeamReactionStyles::from(part.mid(6)).value_or(TeamReactionStyle::slack));
    } else if (part == QLatin1String("short")) {
        if (selected) state.queue().setShown(*selected, 8);
    } else if (part == QLatin1String("quote")) {
        if (selected) state.setQuote(*selected, TeamQuote{sampleQuoteAuthor, sampleQuoteText, false});
    } else if (part == QLatin1String("queued")) {
        if (selected) state.queue().setQueued(*selected, {TeamQueued{sampleQueued, std::nullopt}});
    } else if (part == QLatin1String("call") || part == QLatin1String("videocall") || part == QLatin1String("screencall")
               || part == QLatin1String("bothcall")) {
        // A sample call: no session, camera or capture, nothing logged.
        const bool video = part != QLatin1String("call");
        const bool screen = part == QLatin1String("screencall") || part == QLatin1String("bothcall");
        // With no parts installed the call preview is skipped.
        TeamChatParts* parts = TeamChatParts::installed();
        if (selected && parts) parts->previewCall(*selected, store, video, screen);
    }
}

}  // namespace

namespace TeamChatScene {

Drawn apply(const QString& base, AgentStore& store, TeamChatState& state)
{
    // Nothing has filled the store when a render process starts.
    store.refresh();
    People::shared().load();

    // Empty parts are dropped and so do not hold a place: "teamchat::profile" becomes two parts,
    // and "profile" is then read as the chat, not as the pane.
    const QStringList parts = base.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // A bare "teamchat" has no second part and opens the mirel chat.
    openChat(parts.value(1, QStringLiteral("mirel")), store, state);
    if (parts.size() > 2) paneOrAction(parts[2], store, state);
    // As a fourth part, "short" can be joined with a pane: in "teamchat:first:profile:short" the
    // third part is already taken by "profile".
    if (parts.size() > 3 && parts[3] == QLatin1String("short"))
        if (const auto selected = state.selected()) state.queue().setShown(*selected, 8);
    if (parts.contains(QStringLiteral("react")))
        TeamReactions::preview() = QStringList{QStringLiteral("❤️"), QStringLiteral("👍")};
    // Runs after paneOrAction(), so a "q=" part replaces the search text that "chips" sets. With
    // several of them the last one wins.
    for (const QString& part : parts)
        if (part.startsWith(QLatin1String("q="))) state.form().setPickSearch(part.mid(2));
    // Returns before the width is read, so a "w=" part has no effect on the picker's picture.
    if (!parts.isEmpty() && parts.last() == QLatin1String("emoji")) return {true, QSize(340, 330)};
    int width = 1100;
    // The first "w=" part that holds a number wins, and one such as "w=abc" is passed over.
    // "teamchat:first:profile:short:w=1400" gives 1400 by 720; without a usable width it is 1100
    // by 720.
    for (const QString& part : parts) {
        if (!part.startsWith(QLatin1String("w="))) continue;
        bool ok = false;
        const int w = part.mid(2).toInt(&ok);
        if (!ok) continue;
        width = w;
        break;
    }
    return {false, QSize(width, 720)};
}

QSize site(const QString& base, AgentStore& store, TeamChatState& state)
{
    store.refresh();
    People::shared().load();

    state.look().setListStyle(TeamListStyle::slack);
    // Works on a copy and writes it back, so chats that were already archived stay so and the
    // parcel missions are added to them.
    QSet<QString> archived = state.look().archivedChats();
    for (const Agent& agent : store.allMissions())
        if (agent.name.contains(QLatin1String("usps"))) archived.insert(ChatID::mission(agent.name).key());
    state.look().setArchivedChats(archived);
    QSet<QString> collapsed = state.look().collapsed();
    collapsed.remove(QStringLiteral("Archived+open"));
    state.look().setCollapsed(collapsed);

    // Prefers a team whose name contains "ai-agents" and stops there; otherwise the first mission
    // with members is kept. With no team at all, the selection is left alone.
    const Agent* team = nullptr;
    for (const Agent& agent : store.allMissions()) {
        if (!hasMembers(agent)) continue;
        if (agent.name.contains(QLatin1String("ai-agents"))) {
            team = &agent;
            break;
        }
        if (!team) team = &agent;
    }
    if (team) {
        const ChatID chat = ChatID::mission(team->name);
        state.open(chat);
        state.queue().setShown(chat, 6);
    }
    if (base == QLatin1String("site-profile")) {
        state.setPane(TeamChatState::Pane::profile);
        state.setProfileTab(QStringLiteral("People"));
        state.look().setChatInset(341);
    }
    // The "site-" entry in TeamChatScenes::scenes() holds the same size, so a change here belongs
    // there too.
    return {1180, 760};
}

}  // namespace TeamChatScene
