#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/thread/TheirsLine.h"

#include <QTimer>
#include <tuple>
#include <QWidget>
#include <optional>

class AgentStore;
class AskedLine;
class BubbleLabel;
class CutReply;
class InlineReactions;
class LinkButton;
class MarkdownView;
class PillReactions;
class QLabel;
class QVBoxLayout;
class RightClickMenu;
class SwipeTime;
class TapbackBadge;
class TeamAvatarView;
class TeamChatState;

// A reply on the leading side of a thread: the sender's name, what the run's
// status says (dots and the latest step, the result as plain text or Markdown
// with its time, a cut-off answer, "Interrupted", or the failure with its
// files), and its reactions in the chosen style. Read again when the store or
// the state changes, never while painting; updated in place, so a selection
// or an open pop-over survives.
class TheirsBubble : public QWidget {
    Q_OBJECT
public:
    TheirsBubble(const Run& run, const std::optional<QString>& sender, const QColor& color, bool report, bool group,
                 const ChatID& chat, AgentStore& store, TeamChatState& state, QWidget* parent = nullptr);

    static bool plainText(const QString& text) { return TheirsLine::plainText(text); }

    const TheirsLine& line() const { return m_line; }
    void setGroup(bool group);
    QWidget* bubble() const { return m_bubble; }
    TeamAvatarView* avatar() const { return m_avatar; }
    QLabel* senderLabel() const { return m_sender; }
    QLabel* stepLabel() const { return m_step; }
    BubbleLabel* plainLabel() const { return m_plain; }
    MarkdownView* markdown() const { return m_markdown; }
    QLabel* stamp() const { return m_stamp; }
    bool stampOnOwnLine() const { return m_ownLine; }
    CutReply* cutReply() const { return m_cut; }
    QLabel* failureTitle() const { return m_failTitle; }
    QLabel* failureText() const;
    QLabel* errorText() const;
    LinkButton* showFiles() const { return m_showFiles; }
    QLabel* interrupted() const { return m_interrupted; }
    PillReactions* pills() const { return m_pills; }
    InlineReactions* chips() const { return m_chips; }
    TapbackBadge* badge() const { return m_badge; }
    RightClickMenu* menu() const { return m_menu; }
    // Fits its parts to a width before it is laid out at it: asked its height first,
    // it would lay its text out at the width it was made with.
    void limitTo(int width);
    // The parts made so far of those only some replies show; each is made when first
    // shown, so the accessors above answer nullptr for a part never shown.
    QList<QWidget*> parts() const;
    const TheirsLine::Steps& steps() const { return m_steps; }
    // The latest step is read again about once a second while working, on the
    // shared ThinkingDotsClock (so not while the window is hidden).
    bool stepping() const;
    void readStep();
    int stepRoom() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void apply(const TheirsLine& line);
    void place();
    void limit();
    void placePart(QWidget* part, Qt::Alignment alignment = {});
    void makeWorking();
    void makePlain();
    void makeMarkdown();
    void makeStampRow();
    void makeInterrupted();
    void makeFailure();

    ChatID m_chat;
    AgentStore& m_store;
    TeamChatState& m_state;
    TheirsLine m_line;
    bool m_applied = false;
    bool m_ownLine = false;
    TheirsLine::Steps m_steps;

    TeamAvatarView* m_avatar;
    QWidget* m_columnBox;
    QVBoxLayout* m_column;
    QWidget* m_bubble;
    QVBoxLayout* m_inside;
    QLabel* m_sender;
    AskedLine* m_askedLine = nullptr;
    QWidget* m_working = nullptr;
    QLabel* m_step = nullptr;
    class TypingDots* m_dots = nullptr;
    QLabel* m_interruptedIcon = nullptr;
    BubbleLabel* m_plain = nullptr;
    MarkdownView* m_markdown = nullptr;
    QLabel* m_stamp;
    QWidget* m_stampRow = nullptr;
    QLabel* m_rowStamp = nullptr;
    CutReply* m_cut = nullptr;
    QWidget* m_interruptedRow = nullptr;
    QLabel* m_interrupted = nullptr;
    QList<Run::Asked> m_askedFor;
    std::tuple<QString, QString, QString> m_cutFor;
    QWidget* m_failure = nullptr;
    QLabel* m_failTitle = nullptr;
    BubbleLabel* m_failText = nullptr;
    BubbleLabel* m_errorText = nullptr;
    LinkButton* m_showFiles = nullptr;
    InlineReactions* m_chips;
    PillReactions* m_pills;
    TapbackBadge* m_badge;
    SwipeTime* m_swipe;
    RightClickMenu* m_menu;
};
