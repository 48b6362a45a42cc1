#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamLine.h"
#include "teamchat/thread/TeamWho.h"

#include <QHash>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>

class AgentStore;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class LinkButton;
class QLabel;
class QMimeData;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QueuedBubble;
class TeamComposer;
class Voice;
class TeamAvatarView;
class TeamChatState;
class TeamLineView;
class TypingLabel;

// The conversation of one chat: a header with its avatar, name and state, the
// newest lines in a scroll view kept at the bottom, and the composer's place at
// the foot. Lines are keyed rows made once and updated in place, so a refresh or
// a reaction keeps selections, open pop-overs and the scroll position.
class TeamThread : public QWidget {
    Q_OBJECT
public:
    static constexpr int firstWindow = 40;
    static constexpr int step = 40;
    // Rows made at a time, newest first: a thread opens with the lines that fill
    // its view and makes older ones as they scroll into reach.
    static constexpr int batch = 12;

    // The lines to show of a thread for a count n: the n newest, opened by the
    // nearest day separator before them when they do not start with one.
    static QList<TeamLine> window(const QList<TeamLine>& lines, int n);
    // The composer's placeholder.
    static QString placeholder(const TeamWho& who, bool busy, const ChatID& chat, bool freshMirel);
    // Whether replies are drawn in group style (with their senders' avatars).
    static bool isGroup(const TeamWho& who);
    // Whether a new thread width is worth publishing.
    static bool widthMoved(double published, double width) { return qAbs(width - published) > 4; }
    // The typing label under the title while the chat works.
    static QString typingText(const TeamWho& who);
    // The intro card's description.
    static QString introText(const TeamWho& who);
    // What the thread says when the engine could not be started for a message:
    // `needs` are the programs the needs check finds missing, `engine` the path of
    // the engine program.
    static QString notStartedText(const QString& app, const QStringList& needs, const QString& engine);

    // What made the view scroll to the newest line.
    enum class Scroll { none, animated, atOnce, atOnceTwice };
    struct Watched {
        QString lastLine;
        QStringList statuses;
        std::optional<qsizetype> queued;
        double inset = 0;
        bool operator==(const Watched&) const = default;
    };
    static Scroll scrollFor(const Watched& before, const Watched& now);

    // Without a voice, hold-to-talk uses the program's shared one.
    TeamThread(const ChatID& chat, AgentStore& store, TeamChatState& state, QWidget* parent = nullptr);
    TeamThread(const ChatID& chat, AgentStore& store, TeamChatState& state, Voice& voice, QWidget* parent = nullptr);

    const ChatID& chat() const { return m_chat; }
    const TeamWho& who() const { return m_who; }
    const QList<TeamLine>& shown() const { return m_window; }
    bool group() const { return m_group; }
    // The rows made so far, oldest first: the newest lines of shown().
    QList<TeamLineView*> rows() const;
    int made() const { return m_made; }
    // Makes older rows while the top of what is made is within reach of the view.
    void buildMore();
    TeamLineView* row(const QString& lineId) const { return m_rows.value(lineId); }
    QList<QueuedBubble*> queuedBubbles() const { return m_queued; }
    LinkButton* earlier() const { return m_earlier; }
    QWidget* intro() const { return m_intro; }
    // The note under the lines when the last message never reached the engine.
    QLabel* notStartedNote() const { return m_notStarted; }
    QWidget* header() const { return m_header; }
    QAbstractButton* profileButton() const { return m_profile; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    TypingLabel* typing() const { return m_typing; }
    QToolButton* actionsButton() const { return m_actions; }
    // The installed parts' call button, or nullptr.
    QWidget* callButton() const { return m_callButton; }
    // The call bar, made when this chat is first on a call; shown while it is.
    QWidget* callBar() const { return m_callBar; }
    double callShown() const { return m_callShown; }
    TeamComposer* composer() const { return m_composer; }
    QScrollArea* scrollArea() const { return m_scroll; }
    bool atBottom() const;
    int scrolls() const { return m_scrolls; }
    QTimer& rescroll() { return m_rescroll; }
    // Files dropped on the thread are attached as if dropped on the composer.
    bool drop(const QMimeData* data);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The window's width, the pane and the profile's inset: the header's lead and
    // the scroll follow, and nothing is read again.
    void followFrame();
    // A change of the selection reads the chat again only when the fresh-chat mark moved.
    void followSelection();
    void scrollAfterChange();
    void placeHeader();
    void fillHeader();
    void fillIntro();
    void fillNotStarted();
    void syncRows();
    // At the first showing: the newest rows that fill the view, the rest of a batch
    // once the window's first frame is on the screen.
    void fillView();
    // A new row given the width it is shown at, and shown with the content.
    void fit(TeamLineView* row);
    // How near the view's top the top of what is made may come before older rows are made.
    int reach() const;
    void syncQueued();
    void publishWidth();
    void followCall();
    void placeCallBar();
    void toBottom();
    Watched watched() const;

    ChatID m_chat;
    AgentStore& m_store;
    TeamChatState& m_state;
    TeamWho m_who;
    QList<TeamLine> m_window;
    bool m_group = false;
    Watched m_watched;
    bool m_fresh = false;  // the fresh-chat mark the last refresh saw
    bool m_pinned = true;
    int m_made = 0;  // of m_window, counted from its end
    bool m_filled = false;  // shown once, so its rows are made
    // The distance from the bottom to keep while rows are added above the view.
    std::optional<int> m_heldFromBottom;
    int m_scrolls = 0;
    QTimer m_rescroll;

    QWidget* m_header;
    QAbstractButton* m_profile;
    TeamAvatarView* m_avatar;
    QLabel* m_title;
    QLabel* m_subtitle;
    TypingLabel* m_typing;
    QToolButton* m_actions;
    QWidget* m_callButton = nullptr;
    Voice* m_voice = nullptr;
    QWidget* m_callBar = nullptr;
    QGraphicsOpacityEffect* m_callFade = nullptr;
    QVariantAnimation* m_callMotion = nullptr;
    double m_callShown = 0;
    bool m_callRefit = false;  // a look at the bar's height is queued
    bool m_callWanted = false;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
    LinkButton* m_earlier;
    QWidget* m_intro;
    TeamAvatarView* m_introAvatar;
    QLabel* m_introTitle;
    QLabel* m_introText;
    QHash<QString, TeamLineView*> m_rows;
    QList<QueuedBubble*> m_queued;
    QLabel* m_notStarted;
    QWidget* m_end;
    TeamComposer* m_composer;
};
