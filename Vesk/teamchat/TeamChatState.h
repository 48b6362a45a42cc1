#pragma once
#include "base/Later.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamChatAttachment.h"
#include "teamchat/TeamListStyle.h"
#include "teamchat/TeamQueued.h"
#include "teamchat/TeamQuote.h"
#include "teamchat/TeamReactionStyle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Defaults;

// What the team chat window shows and what the user has typed but not sent.
// Seven values persist under "teamchat.*"; everything else is lost at quit.
// Main thread only. A real change of a shown value emits the one signal of its
// concern, so a view follows only what it shows: a keystroke in the composer
// reads no file and rebuilds no row. `swipeTotal`, `sentRun`, `toFocused` and
// `chipKeys` are not shown and emit nothing.
// A chat counts as busy for a while after a send even before its run shows:
// `sendWindowEnded` says when that while is over, so busy is asked again.
class TeamChatState : public QObject {
    Q_OBJECT
public:
    using ChatID = ::ChatID;
    enum class Tab { team, calls, chats, settings };
    enum class Pane { thread, profile, addMembers, nameGroup, newAgent };
    // The sets of chat keys the chat menus toggle.
    enum class KeySet { muted, archivedChats };

    static constexpr double profileInset = 341;
    static constexpr double sidebarWidth = 1112;  // below it, an open profile hides the chat list
    static constexpr int sendWindowMs = 10000;   // how long a send waits for its run to show

    static const QList<Tab>& tabs();
    static QString tabText(Tab tab);

    // The process-wide state (TeamChat::state()), made on first use.
    static TeamChatState& shared();
    // Reads the settings of `defaults` (Defaults::shared() when none).
    explicit TeamChatState(Defaults* defaults = nullptr, QObject* parent = nullptr);

    // --- operations -------------------------------------------------------------------
    void open(const ChatID& chat);
    void newChat();
    void toggle(KeySet set, const ChatID& chat);
    void togglePin(const ChatID& chat);
    bool isPinned(const ChatID& chat) const;
    QString draft(const ChatID& chat) const;
    void setDraft(const ChatID& chat, const QString& text);
    bool sidebarHidden() const;

    // --- values -----------------------------------------------------------------------
    std::optional<QString> editingPerson() const { return m_editingPerson; }
    void setEditingPerson(const std::optional<QString>& id) { assign(m_editingPerson, id, &TeamChatState::selectionChanged); }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab) { assign(m_tab, tab, &TeamChatState::selectionChanged); }
    const QStringList& pins() const { return m_pins; }
    void setPins(const QStringList& pins);
    const QSet<QString>& muted() const { return m_muted; }
    void setMuted(const QSet<QString>& keys);
    const QSet<QString>& archivedChats() const { return m_archived; }
    void setArchivedChats(const QSet<QString>& keys);
    double chatInset() const { return m_chatInset; }
    void setChatInset(double inset) { assign(m_chatInset, inset, &TeamChatState::lookChanged); }
    double swipe() const { return m_swipe; }
    void setSwipe(double swipe) { assign(m_swipe, swipe, &TeamChatState::lookChanged); }
    double swipeTotal() const { return m_swipeTotal; }
    void setSwipeTotal(double total) { m_swipeTotal = total; }
    double threadWidth() const { return m_threadWidth; }
    void setThreadWidth(double width) { assign(m_threadWidth, width, &TeamChatState::lookChanged); }
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width) { assign(m_windowWidth, width, &TeamChatState::lookChanged); }
    TeamListStyle listStyle() const { return m_listStyle; }
    void setListStyle(TeamListStyle style);
    const QSet<QString>& collapsed() const { return m_collapsed; }
    void setCollapsed(const QSet<QString>& titles);
    std::optional<ChatID> selected() const { return m_selected; }
    void setSelected(const std::optional<ChatID>& chat);
    Pane pane() const { return m_pane; }
    void setPane(Pane pane);
    QString search() const { return m_search; }
    void setSearch(const QString& text) { assign(m_search, text, &TeamChatState::selectionChanged); }
    const QHash<ChatID, QString>& drafts() const { return m_drafts; }
    std::optional<TeamChatAttachment> attachment() const { return m_attachment; }
    void setAttachment(const std::optional<TeamChatAttachment>& a) { assign(m_attachment, a, &TeamChatState::typedChanged); }
    bool emojiOpen() const { return m_emojiOpen; }
    void setEmojiOpen(bool open) { assign(m_emojiOpen, open, &TeamChatState::typedChanged); }
    QString profileTab() const { return m_profileTab; }
    void setProfileTab(const QString& title) { assign(m_profileTab, title, &TeamChatState::selectionChanged); }
    std::optional<QString> card() const { return m_card; }
    void setCard(const std::optional<QString>& id) { assign(m_card, id, &TeamChatState::selectionChanged); }
    bool freshMirel() const { return m_freshMirel; }
    void setFreshMirel(bool fresh) { assign(m_freshMirel, fresh, &TeamChatState::selectionChanged); }
    const QHash<ChatID, int>& shown() const { return m_shown; }
    void setShown(const ChatID& chat, int lines);
    const QHash<ChatID, QList<TeamQueued>>& queued() const { return m_queued; }
    void setQueued(const ChatID& chat, const QList<TeamQueued>& messages);
    const QHash<ChatID, QDateTime>& sentAt() const { return m_sentAt; }
    void setSentAt(const ChatID& chat, const QDateTime& when);
    // The run the chat's last send started, once the engine has named it (not published).
    const QHash<ChatID, QString>& sentRun() const { return m_sentRun; }
    void setSentRun(const ChatID& chat, const QString& runId) { m_sentRun.insert(chat, runId); }
    // Chats whose last message never reached the engine (it could not be started);
    // the next send that starts clears it.
    const QSet<ChatID>& notStarted() const { return m_notStarted; }
    void setNotStarted(const ChatID& chat, bool failed);
    const QHash<ChatID, TeamQuote>& quote() const { return m_quote; }
    void setQuote(const ChatID& chat, const std::optional<TeamQuote>& quote);
    int reactTick() const { return m_reactTick; }
    void bumpReactTick() { assign(m_reactTick, m_reactTick + 1, &TeamChatState::lookChanged); }
    TeamReactionStyle reactionStyle() const { return m_reactionStyle; }
    void setReactionStyle(TeamReactionStyle style);

    // The new-chat pane.
    const QStringList& picks() const { return m_picks; }
    void setPicks(const QStringList& ids) { assign(m_picks, ids, &TeamChatState::selectionChanged); }
    QString pickSearch() const { return m_pickSearch; }
    void setPickSearch(const QString& text) { assign(m_pickSearch, text, &TeamChatState::selectionChanged); }
    QString groupTopic() const { return m_groupTopic; }
    void setGroupTopic(const QString& text) { assign(m_groupTopic, text, &TeamChatState::selectionChanged); }
    std::optional<QString> groupError() const { return m_groupError; }
    void setGroupError(const std::optional<QString>& text) { assign(m_groupError, text, &TeamChatState::selectionChanged); }
    bool creating() const { return m_creating; }
    void setCreating(bool creating) { assign(m_creating, creating, &TeamChatState::selectionChanged); }
    QString newMessage() const { return m_newMessage; }
    void setNewMessage(const QString& text) { assign(m_newMessage, text, &TeamChatState::selectionChanged); }
    std::optional<QString> chipPicked() const { return m_chipPicked; }
    void setChipPicked(const std::optional<QString>& id) { assign(m_chipPicked, id, &TeamChatState::selectionChanged); }
    bool toFocused() const { return m_toFocused; }
    void setToFocused(bool focused) { m_toFocused = focused; }
    // The key monitor the pane installed, kept so it is installed once.
    QObject* chipKeys() const { return m_chipKeys; }
    void setChipKeys(QObject* monitor) { m_chipKeys = monitor; }
    // Where the end of a send's window is timed; real timers unless a test sets its clock's.
    void setSchedule(Later::Schedule schedule) { m_schedule = std::move(schedule); }

    // Puts a message at the end of the chat's queue, to go once the chat is free.
    void enqueue(const ChatID& chat, const TeamQueued& message);

Q_SIGNALS:
    // The composer's content: drafts, the attachment, the quote, the emoji picker.
    // Every keystroke.
    void typedChanged();
    // What the window shows: the tab, the selected chat, the pane, the person
    // being edited, the profile's tab and card, the list's search, the new-chat
    // pane's fields, and whether the persona's chat is fresh.
    void selectionChanged();
    // The messages waiting for a busy chat, the last send of each chat, the chats
    // whose last message never started, and how many lines each thread shows.
    void queueChanged();
    // How things look: pins, muted and archived chats, collapsed sections, the
    // list and reaction styles, the reaction tick, widths, inset and swipe.
    void lookChanged();
    // Any of the last three (never typed text): for a view that follows them all.
    void changed();
    // A group's own files (its name, emoji, colour) were written; what shows them reads them again.
    void groupFilesChanged();
    // `sendWindowMs` have passed since the chat's last send (by the program's clock).
    void sendWindowEnded(const ChatID& chat);

private:
    template <typename T>
    void assign(T& member, const T& value, void (TeamChatState::*signal)())
    {
        if (member == value) return;
        member = value;
        emitChange(signal);
    }
    void emitChange(void (TeamChatState::*signal)());
    Defaults& defaults() const;
    void timeSendWindow(const ChatID& chat);

    Defaults* m_defaults;
    std::optional<QString> m_editingPerson;
    Tab m_tab = Tab::chats;
    QStringList m_pins;
    QSet<QString> m_muted;
    QSet<QString> m_archived;
    double m_chatInset = 0;
    double m_swipe = 0;
    double m_swipeTotal = 0;
    double m_threadWidth = 700;
    double m_windowWidth = 1100;
    TeamListStyle m_listStyle = TeamListStyle::messages;
    QSet<QString> m_collapsed;
    std::optional<ChatID> m_selected;
    Pane m_pane = Pane::thread;
    QString m_search;
    QHash<ChatID, QString> m_drafts;
    std::optional<TeamChatAttachment> m_attachment;
    bool m_emojiOpen = false;
    QString m_profileTab = QStringLiteral("Members");
    std::optional<QString> m_card;
    bool m_freshMirel = false;
    QHash<ChatID, int> m_shown;
    QHash<ChatID, QList<TeamQueued>> m_queued;
    QHash<ChatID, QDateTime> m_sentAt;
    QHash<ChatID, QString> m_sentRun;
    QHash<ChatID, std::shared_ptr<QObject>> m_sendWindows;  // pending ends, cancelled by dropping
    Later::Schedule m_schedule = Later::mainQueue();
    QHash<ChatID, TeamQuote> m_quote;
    int m_reactTick = 0;
    TeamReactionStyle m_reactionStyle = TeamReactionStyle::slack;
    QStringList m_picks;
    QString m_pickSearch;
    QString m_groupTopic;
    std::optional<QString> m_groupError;
    QSet<ChatID> m_notStarted;
    bool m_creating = false;
    QString m_newMessage;
    std::optional<QString> m_chipPicked;
    bool m_toFocused = false;
    QPointer<QObject> m_chipKeys;
};
