#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/NewChatForm.h"
#include "teamchat/TeamChatAttachment.h"
#include "teamchat/TeamChatLook.h"
#include "teamchat/TeamChatQueue.h"
#include "teamchat/TeamQuote.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class Defaults;

// What the team chat window shows and what the user has typed but not sent.
// Main thread only. It holds the selection (tab, chat, pane, the profile's
// tab and card), the list's search and the composer's content itself, and
// hands out the parts others own: how the window looks (`look`), what sending
// has left per chat (`queue`) and the new-chat panes' fields (`form`). Each
// part has its signal and a view follows only what it shows: a keystroke in
// any text field reaches the view showing it and reads no file.
class TeamChatState : public QObject {
    Q_OBJECT
public:
    using ChatID = ::ChatID;
    enum class Tab { team, calls, chats, settings };
    enum class Pane { thread, profile, addMembers, nameGroup, newAgent };

    static constexpr double profileInset = 341;
    static constexpr double sidebarWidth = 1112;  // below it, an open profile hides the chat list

    static const QList<Tab>& tabs();
    static QString tabText(Tab tab);

    // The process-wide state (TeamChat::state()), made on first use.
    static TeamChatState& shared();
    // Reads the settings of `defaults` (Defaults::shared() when none).
    explicit TeamChatState(Defaults* defaults = nullptr, QObject* parent = nullptr);

    TeamChatLook& look() { return m_look; }
    const TeamChatLook& look() const { return m_look; }
    TeamChatQueue& queue() { return m_queue; }
    const TeamChatQueue& queue() const { return m_queue; }
    NewChatForm& form() { return m_form; }
    const NewChatForm& form() const { return m_form; }

    // --- operations -------------------------------------------------------------------
    void open(const ChatID& chat);
    // Opens the new-chat pane with its fields emptied.
    void newChat();
    bool sidebarHidden() const;

    // --- the selection: `selectionChanged` ----------------------------------------------
    std::optional<QString> editingPerson() const { return m_editingPerson; }
    void setEditingPerson(const std::optional<QString>& id) { assign(m_editingPerson, id, &TeamChatState::selectionChanged); }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab) { assign(m_tab, tab, &TeamChatState::selectionChanged); }
    std::optional<ChatID> selected() const { return m_selected; }
    void setSelected(const std::optional<ChatID>& chat);
    Pane pane() const { return m_pane; }
    void setPane(Pane pane);
    QString profileTab() const { return m_profileTab; }
    void setProfileTab(const QString& title) { assign(m_profileTab, title, &TeamChatState::selectionChanged); }
    std::optional<QString> card() const { return m_card; }
    void setCard(const std::optional<QString>& id) { assign(m_card, id, &TeamChatState::selectionChanged); }
    bool freshMirel() const { return m_freshMirel; }
    void setFreshMirel(bool fresh) { assign(m_freshMirel, fresh, &TeamChatState::selectionChanged); }

    // --- the chat list's search field: `searchChanged` ------------------------------------
    QString search() const { return m_search; }
    void setSearch(const QString& text) { assign(m_search, text, &TeamChatState::searchChanged); }

    // --- the composer's content: `typedChanged` ---------------------------------------------
    QString draft(const ChatID& chat) const;
    void setDraft(const ChatID& chat, const QString& text);
    const QHash<ChatID, QString>& drafts() const { return m_drafts; }
    std::optional<TeamChatAttachment> attachment() const { return m_attachment; }
    void setAttachment(const std::optional<TeamChatAttachment>& a) { assign(m_attachment, a, &TeamChatState::typedChanged); }
    bool emojiOpen() const { return m_emojiOpen; }
    void setEmojiOpen(bool open) { assign(m_emojiOpen, open, &TeamChatState::typedChanged); }
    const QHash<ChatID, TeamQuote>& quote() const { return m_quote; }
    void setQuote(const ChatID& chat, const std::optional<TeamQuote>& quote);

Q_SIGNALS:
    // The tab, the selected chat, the pane, the person being edited, the
    // profile's tab and card, and whether the persona's chat is fresh.
    void selectionChanged();
    // The chat list's search: every keystroke in it.
    void searchChanged();
    // The composer's content: drafts, the attachment, the quote, the emoji
    // picker. Every keystroke in the composer.
    void typedChanged();
    // A group's own files (its name, emoji, colour) were written; what shows them reads them again.
    void groupFilesChanged();

private:
    template <typename T>
    void assign(T& member, const T& value, void (TeamChatState::*signal)())
    {
        if (member == value) return;
        member = value;
        Q_EMIT(this->*signal)();
    }
    Defaults& defaults() const;

    Defaults* m_defaults;
    TeamChatLook m_look;
    TeamChatQueue m_queue;
    NewChatForm m_form;
    std::optional<QString> m_editingPerson;
    Tab m_tab = Tab::chats;
    std::optional<ChatID> m_selected;
    Pane m_pane = Pane::thread;
    QString m_profileTab = QStringLiteral("Members");
    std::optional<QString> m_card;
    bool m_freshMirel = false;
    QString m_search;
    QHash<ChatID, QString> m_drafts;
    std::optional<TeamChatAttachment> m_attachment;
    bool m_emojiOpen = false;
    QHash<ChatID, TeamQuote> m_quote;
};
