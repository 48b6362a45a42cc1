/*
 * Lays out the sidebar column and the detail pane side by side and keeps them in step with the
 * shared state. Changes of the selection or the look lead to follow(), which compares the state
 * with the values it last saw and reports a move through the mark-seen callback. Resizing goes the
 * other way and writes the view's width into the look.
 */
#include "teamchat/view/TeamChatView.h"

#include "agents/AgentStore.h"
#include "teamchat/list/TeamChatList.h"
#include "teamchat/view/ChatListView.h"
#include "teamchat/view/TeamChatActions.h"
#include "teamchat/view/TeamDetail.h"
#include "teamchat/view/TeamMenuView.h"
#include "teamchat/view/TeamSidebar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

// The hairline between the sidebar and the detail pane.
class ColumnDivider final : public QWidget {
public:
    explicit ColumnDivider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Read from the palette at each paint, so the line follows a change of colours.
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.12f);
        QPainter(this).fillRect(rect(), colour);
    }
};

}  // namespace

TeamChatView::TeamChatView(AgentStore& store, TeamChatState& state, Voice& voice, People& people, MarkSeen markSeen,
                           QWidget* parent)
    : QWidget(parent), m_state(state), m_markSeen(std::move(markSeen)), m_selected(state.selected()), m_pane(state.pane())
{
    setMinimumSize(780, 480);
    // Made before the sidebar, which takes it by reference.
    m_list = new TeamChatList(store, state, people, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_column = new QWidget(this);
    auto* column = new QHBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_sidebar = new TeamSidebar(store, state, *m_list, m_column);
    m_sidebar->setFixedWidth(sidebarWidth);
    column->addWidget(m_sidebar);
    column->addWidget(new ColumnDivider(m_column));
    row->addWidget(m_column);
    m_detail = new TeamDetail(store, state, voice, people, this);
    row->addWidget(m_detail, 1);

    connect(m_sidebar->list(), &ChatListView::menuRequested, this,
            [this, &store](const TeamChatSummary& summary, const QPoint& at) {
                TeamMenuView::make(ChatRowMenu::make(summary, store, m_state), this)->popup(at);
            });
    connect(&state, &TeamChatState::selectionChanged, this, &TeamChatView::follow);
    connect(&state.look(), &TeamChatLook::changed, this, &TeamChatView::follow);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState now) {
        // The callback may be empty, as it is for rendered pictures, and calling an empty
        // std::function throws.
        if (now == Qt::ApplicationActive && m_markSeen) m_markSeen();
    });
    // The remembered selection and pane came from this same state, so this first call mainly sets
    // the column's visibility.
    follow();
}

void TeamChatView::follow()
{
    // Stands before the early return because the sidebar can be hidden or shown while the
    // selection and pane stay the same.
    m_column->setVisible(!m_state.sidebarHidden());
    const auto selected = m_state.selected();
    const TeamChatState::Pane pane = m_state.pane();
    if (selected == m_selected && pane == m_pane) return;
    // Stored before the callback runs, so a nested follow() finds nothing new and does not report
    // the same move twice.
    m_selected = selected;
    m_pane = pane;
    if (m_markSeen) m_markSeen();
}

void TeamChatView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Moves of up to 2 px are not published: from 1000, a width of 1002 is ignored and 1003 is
    // written.
    if (widthMoved(m_state.look().windowWidth(), width())) m_state.look().setWindowWidth(width());
}
