#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/sending/Composing.h"
#include "ui/Popover.h"

#include <QPointer>
#include <QWidget>

class AgentStore;
class QAbstractButton;
class QLabel;
class QMimeData;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class TeamChatState;
class Voice;

// The message box at the foot of a chat's thread: the mention list, the
// attachment chip, the quote bar, and the row of attach menu, text box (with
// the emoji button) and send button, or the hold-to-talk microphone while
// there is nothing to send. Everything it shows lives in the chat state; the
// thread tells it the chat, whether the chat is busy, the prompt and who can
// be mentioned.
class TeamComposer : public QWidget {
    Q_OBJECT
public:
    TeamComposer(AgentStore& store, TeamChatState& state, Voice& voice, QWidget* parent = nullptr);

    // --- what the thread decides ---
    ChatID chat() const { return m_chat; }
    void setChat(const ChatID& chat);
    // Shown only: the placeholder and the send button's tip. Sending asks the chat itself.
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& text);
    const QList<Composing::Member>& members() const { return m_members; }
    void setMembers(const QList<Composing::Member>& members);

    // --- the composer's operations ---
    QList<Composing::Member> suggestions() const;
    bool canSend() const;
    void pick(const QString& name);
    Composing::SubmitResult submit();
    // The file panel for a picture or a text file, then attaches the choice.
    void pick(bool images);
    // Attaches a file by its extension, or the first file of a drop; the thread hands its drops here too.
    static bool attach(const QString& path, TeamChatState& state);
    static bool drop(const QMimeData* data, TeamChatState& state);

    // --- parts, for the thread and for tests ---
    QPlainTextEdit* field() const { return m_text; }
    QWidget* mentionList() const { return m_mentions; }
    QWidget* chip() const { return m_chip; }
    QWidget* quoteBar() const { return m_quote; }
    QWidget* textBox() const { return m_box; }
    QToolButton* attachButton() const { return m_attach; }
    QAbstractButton* emojiButton() const { return m_emoji; }
    QAbstractButton* sendButton() const { return m_send; }
    QAbstractButton* micButton() const { return m_mic; }
    Popover* emojiPopover() const { return m_popover; }
    // Why the last message was kept, when the send path refused it.
    QString notice() const { return m_notice; }

Q_SIGNALS:
    // A message went out, was queued, or was refused (with `notice`).
    void submitted(Composing::Submitted outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void fillMentions(const QList<Composing::Member>& list);
    void fitField();
    void showEmoji(bool open);
    void pressMic();
    void releaseMic();
    void heard(const QString& text);

    AgentStore& m_store;
    TeamChatState& m_state;
    Voice& m_voice;
    ChatID m_chat = ChatID::mirel();
    bool m_busy = false;
    QString m_placeholder;
    QList<Composing::Member> m_members;
    QList<Composing::Member> m_shownMentions;
    std::optional<TeamChatAttachment> m_shownAttachment;
    QString m_notice;
    bool m_holding = false;
    bool m_noMicrophone = false;  // the last press found none; said until the next one
    bool m_syncing = false;

    QWidget* m_mentions;
    QVBoxLayout* m_mentionRows;
    QWidget* m_chip;
    QLabel* m_chipPicture;
    QLabel* m_chipName;
    QLabel* m_chipCaption;
    QWidget* m_quote;
    QLabel* m_quoteSymbol;
    QLabel* m_quoteTitle;
    QLabel* m_quoteText;
    QToolButton* m_attach;
    QWidget* m_box;
    QPlainTextEdit* m_text;
    QAbstractButton* m_emoji;
    QAbstractButton* m_send;
    QAbstractButton* m_mic;
    QPointer<Popover> m_popover;
};
