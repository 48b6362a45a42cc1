#pragma once
#include "teamchat/list/ChatListModel.h"

#include <QListView>

class AgentStore;
class TeamChatList;
class TeamChatState;

// The sidebar's chat list in the chosen style: pinned tiles and rows, or
// collapsible sections of two-line or one-line rows. Drawn from a keyed item
// model, so only rows in view are painted and a refresh repaints only the rows
// that changed. Clicking a row or tile opens its chat; clicking a header folds
// its section.
class ChatListView : public QListView {
    Q_OBJECT
public:
    ChatListView(TeamChatList& list, TeamChatState& state, QWidget* parent = nullptr);

    ChatListModel& model() { return m_model; }
    TeamListStyle style() const { return m_style; }
    // Rebuilds the items from the rows and the state now.
    void refresh();
    // What a click at `pos` in the viewport would act on: the tile's or row's chat, else nothing.
    std::optional<TeamChatSummary> summaryAt(const QPoint& pos) const;
    // Acts on a click at `pos` in the viewport, as a left click does.
    void clickAt(const QPoint& pos);

Q_SIGNALS:
    // A right click on a row or tile: the host shows the chat's menu there.
    void menuRequested(const TeamChatSummary& row, const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TeamChatList& m_list;
    TeamChatState& m_state;
    ChatListModel m_model;
    TeamListStyle m_style = TeamListStyle::messages;
    int m_words = 0;  // the look's wordsTick the rows were painted with
};
