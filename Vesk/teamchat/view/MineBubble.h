#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/thread/MineLine.h"

#include <QWidget>
#include <optional>

class AgentStore;
class BubbleLabel;
class DoubleCheck;
class InlineReactions;
class PillReactions;
class QLabel;
class QPushButton;
class QuoteBlock;
class QVBoxLayout;
class RightClickMenu;
class SwipeTime;
class TapbackBadge;
class TeamChatState;

// The user's own message in a thread: an accent bubble on the trailing side
// with its picture or camera chip, its quote, its text with the time and read
// mark, and its reactions in the chosen style. What it shows is read again
// when the store or the state changes, never while painting.
class MineBubble : public QWidget {
    Q_OBJECT
public:
    MineBubble(const Run& run, const std::optional<QString>& via, const ChatID& chat, AgentStore& store,
               TeamChatState& state, QWidget* parent = nullptr);

    const MineLine& line() const { return m_line; }
    QWidget* bubble() const { return m_bubble; }
    BubbleLabel* textLabel() const { return m_text; }
    QWidget* stamp() const { return m_stamp; }
    TapbackBadge* badge() const { return m_badge; }
    PillReactions* pills() const { return m_pills; }
    InlineReactions* chips() const { return m_chips; }
    // Made for the first message with a picture; nullptr until then.
    QPushButton* cameraChip() const { return m_camera; }
    QWidget* picture() const { return m_picture; }
    QLabel* caption() const { return m_caption; }
    RightClickMenu* menu() const { return m_menu; }
    // Fits its parts to a width before it is laid out at it: asked its height first,
    // it would lay its text out at the width it was made with.
    void limitTo(int width);
    // The room kept free on the far side.
    double gap() const;
    // The text as the label holds it: the message, then the hidden stamp run.
    static QString richText(const MineLine& line);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void apply(const MineLine& line);
    void place();
    void limit();

    std::optional<QString> m_via;
    ChatID m_chat;
    AgentStore& m_store;
    TeamChatState& m_state;
    MineLine m_line;
    bool m_applied = false;

    QVBoxLayout* m_column;
    QWidget* m_columnBox;
    QWidget* m_bubble;
    QPushButton* m_camera = nullptr;
    QWidget* m_picture;
    QuoteBlock* m_quote;
    BubbleLabel* m_text;
    QWidget* m_stamp;
    QLabel* m_time;
    DoubleCheck* m_check;
    InlineReactions* m_chips;
    PillReactions* m_pills;
    QLabel* m_caption;
    TapbackBadge* m_badge;
    SwipeTime* m_swipe;
    RightClickMenu* m_menu;
};
