#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamChatState.h"

#include <QWidget>
#include <functional>
#include <optional>

class AgentStore;
class People;
class QLabel;
class TeamChatList;
class TeamDetail;
class TeamSidebar;
class TeamThread;
class Voice;

// The team chat window's content: the sidebar with the chat list beside the
// detail pane. The sidebar gives way to the profile in a narrow window; the
// view publishes its width, and marks what the user now looks at as seen when
// the selection or the pane changes or the program becomes active.
class TeamChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 330;
    // Whether a new width is worth publishing.
    static bool widthMoved(double published, double width) { return qAbs(width - published) > 2; }

    using MarkSeen = std::function<void()>;
    TeamChatView(AgentStore& store, TeamChatState& state, Voice& voice, People& people, MarkSeen markSeen,
                 QWidget* parent = nullptr);

    TeamSidebar* sidebar() const { return m_sidebar; }
    QWidget* sidebarColumn() const { return m_column; }
    TeamDetail* detail() const { return m_detail; }
    TeamChatList& list() const { return *m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    TeamChatState& m_state;
    MarkSeen m_markSeen;
    TeamChatList* m_list;
    QWidget* m_column;
    TeamSidebar* m_sidebar;
    TeamDetail* m_detail;
    std::optional<ChatID> m_selected;
    TeamChatState::Pane m_pane;
};
