#include "teamchat/view/TeamChatWindow.h"

#include "agents/AgentStore.h"
#include "agents/EngineStatus.h"
#include "app/Flavor.h"
#include "app/Navigation.h"
#include "app/Mirel.h"
#include "base/Log.h"
#include "platform/Alerts.h"
#include "platform/Defaults.h"
#include "teamchat/view/TeamChatParts.h"
#include "teamchat/sending/GroupTurns.h"
#include "teamchat/TeamChat.h"
#include "teamchat/sending/TeamChatSend.h"
#include "teamchat/list/TeamChatStart.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/TeamChatCaches.h"
#include "agents/People.h"
#include "teamchat/view/TeamChatView.h"
#include "teamchat/view/TeamDetail.h"
#include "voice/Voice.h"
#include "ui/FirstFrame.h"
#include "ui/NoteBar.h"
#include "ui/SingleWindow.h"
#include "ui/ThinScrollers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QPlatformSurfaceEvent>
#include <QJsonArray>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const SettingKey<QJsonArray> frameKey{"frame.TeamChat", {}};

void setDockWindowOpen(bool open)
{
    Navigation::shared().setDockChatOpen(open);
}

}  // namespace

TeamChatWindow::TeamChatWindow(AgentStore& store, TeamChatState& state)
    : QWidget(nullptr, Qt::Window), m_store(store), m_state(state)
{
    setWindowTitle(QStringLiteral("Team chat"));
    setMinimumSize(780, 480);
    // Rounds move on before the views hear of a change of the runs, so a thread
    // asks whether its group is busy after its round has ended.
    GroupTurns::follow(store);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without the engine no chat can be answered: said above everything.
    layout->addWidget(new NoteBar([] { return EngineStatus::missing(); }, this));
    m_view = new TeamChatView(store, state, Voice::shared(), People::shared(), [] { TeamChatWindows::markSeen(); }, this);
    layout->addWidget(m_view);

    resize(1060, 700);
    SingleWindow::centre(this);
    const QJsonArray saved = Defaults::shared().get(frameKey);
    if (saved.size() == 4) {
        const QRect frame(saved[0].toInt(), saved[1].toInt(), saved[2].toInt(), saved[3].toInt());
        if (frame.width() >= 780 && frame.height() >= 480) setGeometry(frame);
    }
    m_restored = true;

    // What was typed meanwhile goes out after the rounds moved on.
    connect(&store, &AgentStore::runsChanged, this, [this] { TeamChatSend::flush(m_store, m_state); });
    // and once the assistant's agent folder can be read, what waited for it.
    connect(&store, &AgentStore::agentsChanged, this, [this] { TeamChatSend::flush(m_store, m_state); });
    connect(&store, &AgentStore::runsChanged, this, [] { TeamChatWindows::markSeen(); });
}

// Messages queued from here on wait for a window again.
TeamChatWindow::~TeamChatWindow() { TeamChat::windowMade() = false; }

TeamChatWindow* TeamChatWindow::existing() { return SingleWindow::kept<TeamChatWindow>(); }

bool TeamChatWindow::seenByUser() const
{
    const QWindow* handle = windowHandle();
    return isVisible() && !isMinimized() && handle && handle->isExposed() &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void TeamChatWindow::markSeenWhenSeen()
{
    m_markWhenSeen = true;
    QTimer::singleShot(0, this, [] { TeamChatWindows::markSeen(); });
}

void TeamChatWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWindow* handle = windowHandle();
    if (handle && handle != m_watched) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = handle;
        handle->installEventFilter(this);
    }
}

bool TeamChatWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::Expose && m_markWhenSeen)
        QTimer::singleShot(0, this, [] { TeamChatWindows::markSeen(); });  // once the exposure is done with
    if (watched == m_watched && event->type() == QEvent::Close && m_asking) {
        // The window manager's close while "End the call?" is up is the same question:
        // Qt would take it for the close under way and drop the native window.
        event->ignore();
        if (QWidget* question = QApplication::activeModalWidget()) {
            question->raise();
            question->activateWindow();
        }
        return true;
    }
    if (watched == m_watched && event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        callLostItsWindow();
    return QWidget::eventFilter(watched, event);
}

void TeamChatWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimizing is the window system's (spontaneous); every other hide takes the call's window away.
    if (!event->spontaneous()) callLostItsWindow();
}

bool TeamChatWindow::onCall()
{
    TeamChatParts* parts = TeamChatParts::installed();
    return parts && parts->callChat();
}

void TeamChatWindow::callLostItsWindow()
{
    // The microphone is never read while nothing on screen shows the call.
    if (!onCall()) return;
    Log::line(QStringLiteral("teamchat: the call's window went; the call ends"));
    TeamChatParts::installed()->endCall();
}

TeamThread* TeamChatWindow::thread() const { return m_view->detail()->thread(); }

QLabel* TeamChatWindow::emptyLabel() const { return m_view->detail()->emptyLabel(); }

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
    // The window's own minimize: into the floating dock when it shows; with a call on
    // it stays a window of the desktop, the call's way back.
    if (Navigation::shared().dockShown() && !onCall()) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
    }
    setDockWindowOpen(false);
}

void TeamChatWindow::closeEvent(QCloseEvent* event)
{
    // A call goes on listening with no window to show it: never out of sight. The
    // close button, Ctrl+W and Esc all come here.
    TeamChatParts* parts = TeamChatParts::installed();
    if (parts && parts->callChat()) {
        Alerts::Alert question = callCloseAlert();
        question.over = windowHandle();
        m_asking = true;
        const int answer = Alerts::shared().show(question);
        m_asking = false;
        if (answer != 0) {
            event->ignore();
            return;
        }
        parts->endCall();
    }
    // Closing only hides; the window lives as long as the process.
    setDockWindowOpen(false);
    event->accept();
}

Alerts::Alert TeamChatWindow::callCloseAlert()
{
    return {QStringLiteral("End the call?"),
            QStringLiteral("The call is still on and listening. Closing team chat ends it; Cancel keeps both."),
            {QStringLiteral("End Call"), QStringLiteral("Cancel")}};
}

namespace TeamChatWindows {

void open(const std::optional<ChatID>& chat)
{
    TeamChatState& state = TeamChat::state();
    AgentStore& store = AgentStore::shared();
    TeamChatWindow* window = SingleWindow::kept<TeamChatWindow>();
    // The runs' notes are read ahead once the window is on the screen: the list and
    // the thread it shows first are made from the runs alone.
    const bool coming = !window || !window->isVisible() || window->isMinimized();
    if (coming) TeamChatCaches::shared().holdWarm();
    if (chat) {
        state.open(*chat);
    } else if (!state.selected()) {
        if (const auto first = TeamChatStart::startingChat(store, state)) state.open(*first);
    }
    if (!window) {
        window = SingleWindow::keep(new TeamChatWindow(store, state));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        TeamChat::windowMade() = true;
    }
    // Scroll areas made since the last opening (panes, pickers) get thin bars too.
    ThinScrollers::apply(window);
    SingleWindow::bringForward(window);
    setDockWindowOpen(true);
    window->markSeenWhenSeen();
    if (coming) FirstFrame::after(window, [] { TeamChatCaches::shared().releaseWarm(); });
}

void newChat()
{
    open();
    TeamChat::state().newChat();
}

void newTeamChat(const QStringList& picks)
{
    newChat();
    TeamChat::state().form().setPicks(picks);
}

void open(const Agent& agent)
{
    if (Flavor::current() != Flavor::ostrilla && Navigation::shared().showInHub(agent.name)) return;
    open(agent.name == QLatin1String("chat") ? ChatID::mirel() : ChatID::mission(agent.name));
}

void toggle()
{
    TeamChatWindow* window = SingleWindow::kept<TeamChatWindow>();
    if (window && window->isVisible() && !window->isMinimized() &&
        QGuiApplication::applicationState() == Qt::ApplicationActive) {
        // As its close button would: with a call on, it asks first.
        window->close();
        return;
    }
    open();
}

void markSeen()
{
    TeamChatWindow* window = SingleWindow::kept<TeamChatWindow>();
    if (!window || !window->seenByUser()) return;
    window->m_markWhenSeen = false;
    TeamChatState& state = TeamChat::state();
    if (state.pane() != TeamChatState::Pane::thread && state.pane() != TeamChatState::Pane::profile) return;
    const auto chat = state.selected();
    if (!chat) return;
    const QList<Run> unseen = TeamChatStart::unseenReplies(*chat, AgentStore::shared());
    if (!unseen.isEmpty()) AgentStore::shared().operations().markSeen(unseen);
}

void minimize()
{
    TeamChatWindow* window = SingleWindow::kept<TeamChatWindow>();
    if (!window) return;
    if (Navigation::shared().dockShown() && !TeamChatWindow::onCall()) {
        window->hide();
        setDockWindowOpen(false);
        return;
    }
    window->showMinimized();
}

}  // namespace TeamChatWindows
