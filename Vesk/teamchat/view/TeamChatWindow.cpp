#include "teamchat/view/TeamChatWindow.h"

#include "agents/AgentStore.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "teamchat/GroupTurns.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatModel.h"
#include "teamchat/TeamChatSend.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/TeamThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QJsonArray>
#include <QLabel>
#include <QStackedLayout>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

TeamChatWindow*& theWindow()
{
    static TeamChatWindow* window = nullptr;
    return window;
}

const SettingKey<QJsonArray> frameKey{"frame.TeamChat", {}};

void setDockWindowOpen(bool open)
{
    if (const auto& set = TeamChat::neighbours().setDockWindowOpen) set(open);
}

}  // namespace

TeamChatWindow::TeamChatWindow(AgentStore& store, TeamChatState& state)
    : QWidget(nullptr, Qt::Window), m_store(store), m_state(state)
{
    setWindowTitle(QStringLiteral("Team chat"));
    setMinimumSize(780, 480);
    m_stack = new QStackedLayout(this);
    m_empty = new QLabel(QStringLiteral("Select a chat to start messaging"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_empty);

    resize(1060, 700);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const QJsonArray saved = Defaults::shared().get(frameKey);
    if (saved.size() == 4) {
        const QRect frame(saved[0].toInt(), saved[1].toInt(), saved[2].toInt(), saved[3].toInt());
        if (frame.width() >= 780 && frame.height() >= 480) setGeometry(frame);
    }
    m_restored = true;

    connect(&state, &TeamChatState::changed, this, &TeamChatWindow::refill);
    connect(&store, &AgentStore::runsChanged, this, &TeamChatWindow::refill);
    // Rounds move on first; what was typed meanwhile goes out after them.
    GroupTurns::follow(store);
    connect(&store, &AgentStore::runsChanged, this, [this] { TeamChatModel::flush(m_store, m_state); });
    connect(&store, &AgentStore::runsChanged, this, [] { TeamChat::markSeen(); });
    connect(&state, &TeamChatState::changed, this, [] { TeamChat::markSeen(); });
    refill();
}

TeamChatWindow* TeamChatWindow::existing() { return theWindow(); }

bool TeamChatWindow::seenByUser() const
{
    const QWindow* handle = windowHandle();
    return isVisible() && !isMinimized() && handle && handle->isExposed() &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void TeamChatWindow::refill()
{
    // Each chat gets a thread of its own, which comes scrolled to its newest line.
    const auto chat = m_state.selected();
    if (m_thread && chat && m_thread->chat() == *chat) return;
    delete m_thread;
    m_thread = nullptr;
    if (chat) {
        m_thread = new TeamThread(*chat, m_store, m_state, this);
        m_stack->addWidget(m_thread);
        m_stack->setCurrentWidget(m_thread);
    } else {
        m_stack->setCurrentWidget(m_empty);
    }
}

void TeamChatWindow::saveFrame()
{
    if (!m_restored || !isVisible() || isMinimized()) return;
    const QRect g = geometry();
    Defaults::shared().set(frameKey, QJsonArray{g.x(), g.y(), g.width(), g.height()});
}

void TeamChatWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    saveFrame();
}

void TeamChatWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    saveFrame();
}

void TeamChatWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    // The window's own minimize: into the floating dock when it shows.
    const auto& shown = TeamChat::neighbours().dockShown;
    if (shown && shown()) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
    }
    setDockWindowOpen(false);
}

void TeamChatWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides; the window lives as long as the process.
    setDockWindowOpen(false);
    event->accept();
}

namespace TeamChat {

Neighbours& neighbours()
{
    static Neighbours n;
    return n;
}

void open(const std::optional<ChatID>& chat)
{
    TeamChatState& state = TeamChat::state();
    AgentStore& store = AgentStore::shared();
    if (chat) {
        state.open(*chat);
    } else if (!state.selected()) {
        if (const auto first = startingChat(store, state)) state.open(*first);
    }
    TeamChatWindow*& window = theWindow();
    if (!window) {
        window = new TeamChatWindow(store, state);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        windowMade() = true;
    }
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    setDockWindowOpen(true);
    QTimer::singleShot(0, [] { markSeen(); });
}

void open(const Agent& agent)
{
    if (Flavor::current() == Flavor::ostrilla || !neighbours().showInHub) {
        open(agent.name == QLatin1String("chat") ? ChatID::mirel() : ChatID::mission(agent.name));
        return;
    }
    neighbours().showInHub(agent);
}

void toggle()
{
    TeamChatWindow* window = theWindow();
    if (window && window->isVisible() && !window->isMinimized() &&
        QGuiApplication::applicationState() == Qt::ApplicationActive) {
        window->hide();
        setDockWindowOpen(false);
        return;
    }
    open();
}

void markSeen()
{
    TeamChatWindow* window = theWindow();
    if (!window || !window->seenByUser()) return;
    TeamChatState& state = TeamChat::state();
    if (state.pane() != TeamChatState::Pane::thread && state.pane() != TeamChatState::Pane::profile) return;
    const auto chat = state.selected();
    if (!chat) return;
    const QList<Run> unseen = unseenReplies(*chat, AgentStore::shared());
    if (!unseen.isEmpty()) AgentStore::shared().markSeen(unseen);
}

void minimize()
{
    TeamChatWindow* window = theWindow();
    if (!window) return;
    const auto& shown = neighbours().dockShown;
    if (shown && shown()) {
        window->hide();
        setDockWindowOpen(false);
        return;
    }
    window->showMinimized();
}

}  // namespace TeamChat
