/*
 * Assembles the dock's whole view: a tab for the collapsed state and a scrolled column of rows for
 * the expanded one. Signals from the store, the overlay, the voice agent and the permissions end
 * in refresh(), which sets what is visible, then measures the column, then makes the agent tiles
 * that have come into view. Changes to agents or runs go through rebuildAgents() first, which
 * renews the cached unread runs and working state that refresh() reads. When the resulting size
 * differs from the last one announced, resized() is emitted.
 */
#include "claudeapp/view/OverlayView.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Navigation.h"
#include "app/Palette.h"
#include "app/Permissions.h"
#include "board/FirstWorkspace.h"
#include "claudeapp/DockFaces.h"
#include "claudeapp/Highlighter.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/view/AgentButton.h"
#include "claudeapp/view/DockIcon.h"
#include "claudeapp/view/DockTileButton.h"
#include "claudeapp/view/DragHandle.h"
#include "claudeapp/view/LensRow.h"
#include "claudeapp/view/ScreenshotButton.h"
#include "claudeapp/view/SessionButton.h"
#include "claudeapp/view/SquareTile.h"
#include "claudeapp/view/TeamChatTile.h"
#include "claudeapp/view/UnreadList.h"
#include "claudeapp/view/VoiceTile.h"
#include "claudeapp/view/WideTile.h"
#include "guide/Guide.h"
#include "prompts/LensStore.h"
#include "agents/People.h"
#include "base/Time.h"
#include "teamchat/TeamChat.h"
#include "teamchat/list/TeamChatList.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"
#include "ui/ToneColor.h"
#include "voice/VoiceAgent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// A header button: one symbol at a point size, its whole frame the target.
class SymbolButton : public QAbstractButton {
public:
    // `words`: what a screen reader says for it; the symbol's name is no word.
    SymbolButton(const QString& symbol, const QString& words, double points, QSize frame, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_points(points)
    {
        setFixedSize(frame);
        setSymbol(symbol, 0);
        setAccessibleName(words);
        setCursor(Qt::PointingHandCursor);
    }
    // The turn is in degrees, clockwise as QPainter counts on screen.
    void setSymbol(const QString& name, double turn)
    {
        m_symbol = Symbol(name);
        m_turn = turn;
        update();
    }
    QString symbolName() const { return m_symbol.name(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the middle first, so the rotation turns the symbol about its own
        // centre and not about the button's corner.
        p.translate(QRectF(rect()).center());
        p.rotate(m_turn);
        const double side = m_points * 1.15;
        QColor colour = palette().color(QPalette::WindowText);
        if (isDown()) colour.setAlphaF(0.6f);
        m_symbol.paint(&p, QRectF(-side / 2, -side / 2, side, side), colour);
    }

private:
    double m_points;
    double m_turn = 0;
    Symbol m_symbol;
};

// The box holds exactly one item. measure() recognises a row by that and adds the inner widget's
// height to these margins.
QWidget* inset(QWidget* w, int left, int top, int right, int bottom)
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(left, top, right, bottom);
    // Centred: a dock widened by its header keeps its tiles in one column.
    l->addWidget(w, 0, Qt::AlignHCenter);
    return box;
}

}  // namespace

// The overlay, store, voice agent and voice are held or passed on by reference and must outlive
// the view. The highlighter and permissions fall back to the shared ones when the wiring has none.
// The agents are built last, because rebuildAgents() ends in refresh(), which uses the header
// buttons, tools and rows made above.
OverlayView::OverlayView(Overlay& overlay, AgentStore& store, VoiceAgent& voiceAgent, Voice& voice, Wiring wiring,
                         QWidget* parent)
    : QWidget(parent), m_overlay(overlay), m_store(store), m_voiceAgent(voiceAgent), m_wiring(std::move(wiring))
{
    using Row = DockTiles::Row;
    if (!m_wiring.highlighter) m_wiring.highlighter = &Highlighter::shared();
    if (!m_wiring.permissions) m_wiring.permissions = &Permissions::shared();
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The view cannot be resized from outside: it takes the layout's size hint, which is the size
    // announceSize() reports.
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_icon = new DockIcon(overlay.iconSize(), voiceAgent.phase(), 0, false);
    m_tab = new DragHandle(overlay, m_icon, [this] { m_overlay.toggle(); });
    m_tab->setAccessibleName(QStringLiteral("Open the dock"));
    column->addWidget(m_tab);

    m_grid = new QWidget;
    auto* gridColumn = new QVBoxLayout(m_grid);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // the tiles take the keyboard, not a filler around them
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Rows are laid out in the order they are added, and kept by key so refresh() can show or hide
    // them. A row that is not in the map would stay visible for good.
    auto add = [&](Row which, QWidget* row) {
        m_rows.insert(which, row);
        rows->addWidget(row);
    };
    add(Row::header, makeHeader());
    m_unread = new UnreadList(store);
    add(Row::unread, inset(m_unread, 12, 0, 12, 8));
    m_shot = new ScreenshotButton(*m_wiring.highlighter, *m_wiring.permissions);
    add(Row::screenshot, inset(m_shot, 12, 0, 12, 8));
    add(Row::sessions, inset(makeSessions(), 12, 0, 12, 12));
    m_lensRow = new LensRow(overlay.lenses(), store);
    add(Row::lenses, inset(m_lensRow, 12, 0, 12, 12));
    m_section = new QLabel;
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    m_section->setFont(small);
    m_section->setFixedWidth(columnWidth);
    ToneColor::follow(m_section, ToneColor::secondaryText());
    add(Row::section, inset(m_section, 12, 0, 12, 4));
    const DockTiles::Tile guide = DockTiles::guideTile(AppName::shown());
    m_guide = new WideTile(guide.icon, Palette::system(guide.tint), guide.title, guide.help, [] { Guide::start(); });
    m_guide->setSubtitle(guide.subtitle);
    add(Row::guide, inset(m_guide, 12, 0, 12, 8));
    add(Row::tools, inset(makeTools(), 12, 0, 12, 8));
    m_voice = new VoiceTile(voiceAgent, voice);
    add(Row::voice, inset(m_voice, 12, 0, 12, 8));
    // Two columns of tiles placed by hand: the box is as tall as all of them, and a
    // tile is made only once it comes into view.
    m_agentsBox = new QWidget;
    m_agentsBox->setFixedWidth(columnWidth);
    add(Row::agents, inset(m_agentsBox, 12, 4, 12, 12));
    const DockTiles::Tile board = DockTiles::boardTile(std::nullopt);
    m_board = new WideTile(board.icon, Palette::system(board.tint), board.title, board.help,
                           [] { Navigation::shared().toggleWorkspaceChecklist(); });
    m_board->setSubtitle(board.subtitle);
    add(Row::board, inset(m_board, 12, 0, 12, 8));
    rows->addStretch();
    m_scroll->setWidget(m_content);
    m_scroll->setFixedWidth(columnWidth + 24);
    gridColumn->addWidget(m_scroll);
    column->addWidget(m_grid);
    // Scrolled, or the rows above moved the grid up into the view: more tiles may show.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &OverlayView::makeTilesInView);
    m_rows.value(Row::agents)->installEventFilter(this);

    connect(&overlay, &Overlay::changed, this, &OverlayView::refresh);
    connect(&Features::shared(), &Features::changedNote, this, &OverlayView::refresh);
    // One store refresh may send several of these, so they share a slot that gathers them into a
    // single rebuild.
    for (auto signal : {&AgentStore::agentsChanged, &AgentStore::runsChanged, &AgentStore::archivedChanged,
                        &AgentStore::tilelessChanged})
        connect(&store, signal, this, &OverlayView::agentsMayHaveChanged);
    connect(&voiceAgent, &VoiceAgent::phaseChanged, this, &OverlayView::refresh);
    // The screenshot hint comes and goes with the permissions.
    connect(m_wiring.highlighter, &Highlighter::changed, this, &OverlayView::refresh);
    connect(m_wiring.permissions, &Permissions::accessibilityChanged, this, &OverlayView::refresh);
    connect(m_wiring.permissions, &Permissions::screenChanged, this, &OverlayView::refresh);
    connect(m_wiring.permissions, &Permissions::sentToSettingsChanged, this, &OverlayView::refresh);
    // Called directly and not queued, so the view is complete when the constructor returns.
    rebuildAgents();
}

// The buttons are kept by name, and refresh() looks them up by these same strings. The title is a
// drag handle without a tap action, so a click on it does nothing. The chevron lies inside a drag
// handle too, which takes its mouse events: the handle's tap collapses the dock, not the button's
// clicked signal.
QWidget* OverlayView::makeHeader()
{
    auto* header = new QWidget;
    header->setFixedHeight(44);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* title = m_title = new QLabel(AppName::shown());
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    title->setContentsMargins(12, 0, 0, 0);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setMinimumHeight(44);
    // The dock widens to show the whole name (headerWidth()); the label itself takes what is left.
    title->setMinimumWidth(0);
    // With the width hint ignored, a long name cannot force the layout wider by itself;
    // headerWidth() asks for that room openly.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(new DragHandle(m_overlay, title), 1);
    auto add = [&](const QString& name, const QString& symbol, const QString& words, double points, int width,
                   const QString& help, std::function<void()> action) {
        auto* b = new SymbolButton(symbol, words, points, QSize(width, 44));
        b->setToolTip(help);
        connect(b, &QAbstractButton::clicked, this, std::move(action));
        m_buttons.insert(name, b);
        row->addWidget(b);
    };
    add(QStringLiteral("commands"), QStringLiteral("command"), QStringLiteral("Commands"), 14, 26,
        QStringLiteral("Vuzeze zedireri and shortcuts. Click again to close"), [] { Navigation::shared().toggleCommands(); });
    add(QStringLiteral("usage"), QStringLiteral("chart.bar"), QStringLiteral("Usage"), 14, 26,
        QStringLiteral("Usage: plan limits and tokens. Click again to close"), [] { Navigation::shared().toggleUsage(); });
    add(QStringLiteral("history"), QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Claude History"), 14, 26,
        QStringLiteral("Claude History: every Claude Code session, its prompts, answers, tokens and images. Click again to close"),
        [] { Navigation::shared().toggleHistory(); });
    // Made without a tooltip, since refresh() sets one that fits the pinned state.
    add(QStringLiteral("pin"), QStringLiteral("pin"), QStringLiteral("Pin to Claude"), 13, 26, QString(),
        [this] { m_overlay.setPinned(!m_overlay.pinned()); });
    add(QStringLiteral("settings"), QStringLiteral("gearshape"), QStringLiteral("Settings"), 14, 30,
        QStringLiteral("Settings. Click again to close"),
        [] { Navigation::shared().toggleSettings(); });
    auto* chevron = new SymbolButton(QStringLiteral("chevron.right"), QStringLiteral("Collapse"), 14, QSize(36, 44));
    m_collapse = chevron;
    auto* collapse = new DragHandle(m_overlay, chevron, [this] { m_overlay.toggle(); });
    collapse->setToolTip(QStringLiteral("Collapse. Drag to move"));
    row->addWidget(collapse);
    return header;
}

// DockTiles::sessions() must give at least one entry, and the window button must be the last: the
// context menu goes to whichever comes last.
QWidget* OverlayView::makeSessions()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const DockTiles::Session& s : DockTiles::sessions()) {
        auto* b = new SessionButton(s);
        m_sessions << b;
        row->addWidget(b);
    }
    // The Window button opens a new window with a lens.
    SessionButton* window = m_sessions.last();
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window, &QWidget::customContextMenuRequested, this, [this, window](const QPoint& at) {
        QMenu* menu = windowMenu(this);
        // popup() returns while the menu is still open, so the menu has to delete itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(window->mapToGlobal(at));
    });
    return box;
}

// Makes a new menu on each call, which belongs to the parent given. The names are sorted by
// character code, so capitals come before small letters. Each action holds its own copy of the
// store and the name and does not depend on the locals here.
QMenu* OverlayView::windowMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    const LensStore lenses = m_overlay.lenses();
    QStringList names = lenses.active().keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : std::as_const(names)) {
        QAction* a = menu->addAction(DockTiles::newWindowWith(name));
        connect(a, &QAction::triggered, a, [lenses, name] { lenses.openInNewWindow(name); });
    }
    return menu;
}

// The order of this list is a rule: refresh() shows or hides m_tools by position, live status at 0
// and enhance at 1.
QWidget* OverlayView::makeTools()
{
    m_toolRow = new QWidget;
    m_toolRow->setFixedWidth(columnWidth);
    auto* row = new QHBoxLayout(m_toolRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (DockTiles::Tool which : {DockTiles::Tool::liveStatus, DockTiles::Tool::enhance}) {
        const DockTiles::Tile t = DockTiles::tool(which);
        std::function<void()> action;
        if (which == DockTiles::Tool::liveStatus) {
            action = [] { Navigation::shared().newStatusPanel(); };
        } else {
            action = [] { Navigation::shared().openEnhance(); };
        }
        auto* tile = new SquareTile(t.icon, t.title, Palette::system(t.tint), t.help, std::move(action));
        m_tools << tile;
        row->addWidget(tile);
    }
    row->addStretch();
    return m_toolRow;
}

// Counts the buttons that are not hidden, so refresh() must set their visibility first. A name 100
// wide gives 12 + 100 + 8 = 120; the four buttons of 26 and one of 30 add 134 and the chevron 36,
// 290 in all. With the pin hidden it is 264. The chevron is added apart because it is not in
// m_buttons.
int OverlayView::headerWidth() const
{
    // The name in full, a little air after it, and the buttons shown.
    const QFontMetrics metrics(m_title->font());
    int width = m_title->contentsMargins().left() + metrics.horizontalAdvance(m_title->text()) + 8;
    for (const QAbstractButton* b : m_buttons)
        if (!b->isHidden()) width += b->width();
    return width + m_collapse->width();
}

// isHidden() looks at the row's own state, so the answer holds while the dock is collapsed and the
// whole grid is out of sight.
QList<DockTiles::Row> OverlayView::shownRows() const
{
    QList<DockTiles::Row> out;
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        if (!it.value()->isHidden()) out << it.key();
    return out;
}

QWidget* OverlayView::tab() const { return m_tab; }

QAbstractButton* OverlayView::headerButton(const QString& name) const { return m_buttons.value(name); }

QString OverlayView::tabHelp() const
{
    const int unread = int(m_unreadRuns.size());
    // The summary is worked out when there is something unread; otherwise an empty string goes in.
    return DockTiles::tabHelp(Flavor::current(), AppName::shown(), unread,
                              unread ? DockTiles::summary(m_unreadRuns, Time::now()) : QString());
}

// The list is made on first need, and not at all for a flavour whose tab leaves team chat out.
// This runs on every refresh(), so a flag keeps the signal connected once; a second connection
// would refresh twice for one change.
int OverlayView::teamChatBadge()
{
    if (!DockFaces::tabCountsTeamChat(Flavor::current())) return 0;
    if (!m_wiring.teamChat) {
        // Derived again only when the store, the roster or team chat's marks change.
        m_wiring.teamChat = new TeamChatList(m_store, TeamChat::state(), People::shared(), this);
    }
    if (!m_followsTeamChat) {
        m_followsTeamChat = true;
        connect(m_wiring.teamChat, &TeamChatList::badgeChanged, this, &OverlayView::refresh);
    }
    return m_wiring.teamChat->badge();
}

// The first signal queues a rebuild and later ones return until it has run. The queued call waits
// for the event loop, by which time the store has announced everything. With the view as its
// context, the call is dropped if the view is destroyed first.
void OverlayView::agentsMayHaveChanged()
{
    // A refresh of the store announces its agents, then its runs: the tiles follow both at once.
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    // Made already by catchUp() meanwhile: not again.
    QMetaObject::invokeMethod(this, [this] {
        if (m_rebuildQueued) rebuildAgents();
    }, Qt::QueuedConnection);
}

// Runs a waiting rebuild now, for a caller that cannot wait for the event loop. The rebuild clears
// the flag, so the queued call then finds nothing to do.
void OverlayView::catchUp()
{
    if (m_rebuildQueued) rebuildAgents();
}

namespace {
constexpr int tileGap = 8;
}  // namespace

// Fills two columns row by row. Index 3 is in column 1 of row 1: x is 84 + 8 = 92 and y is 72 + 8
// = 80.
QPoint OverlayView::tilePlace(qsizetype index)
{
    return QPoint(int(index % 2) * (DockTileButton::width + tileGap), int(index / 2) * (DockTileButton::height + tileGap));
}

// Both users of this count read agents() at every index below it, so it must not exceed the number
// of agents.
qsizetype OverlayView::agentTileCount() const
{
    return DockFaces::agentTiles(m_store.agents().size(), Overlay::tileLimit());
}

// Brings the cached unread and working state and the agent tiles in line with the store, then
// refreshes the rest. Tiles are matched by name, so an agent that moves in the list takes its tile
// along to the new place.
void OverlayView::rebuildAgents()
{
    m_rebuildQueued = false;
    ++m_agentRebuilds;
    m_unreadRuns = m_store.views().unreadRuns();
    m_anyWorking = m_store.views().anyWorking();
    m_unreadOf.clear();
    // operator[] starts a missing agent at 0, so this counts the unread runs for each agent.
    for (const StoreViews::Unread& u : std::as_const(m_unreadRuns)) ++m_unreadOf[u.agent];
    // Tiles are kept by agent name and updated in place, so a hover or press
    // under way survives the store's refresh. As many as were made stay made;
    // the rest are made by makeTilesInView() once the column is measured.
    const QList<Agent>& agents = m_store.agents();
    const qsizetype shown = agentTileCount();
    // Gathers the spare tiles and the placed ones in one pool and leaves the spare list empty.
    // What is still in the pool after the loop below is either set aside again or deleted.
    QHash<QString, AgentButton*> kept = std::exchange(m_spareTiles, {});
    for (AgentButton* b : std::as_const(m_agentTiles)) kept.insert(b->agent().name, b);
    // The number of tiles made never grows here. With 6 made of 10 agents, a new agent at the
    // front gets a tile at index 0, the first five move on by one, and the sixth, now at index 6,
    // is hidden among the spares.
    const qsizetype made = std::min(shown, qsizetype(m_agentTiles.size()));
    QList<AgentButton*> tiles;
    for (qsizetype i = 0; i < made; ++i) {
        const Agent& agent = agents.at(i);
        if (AgentButton* tile = kept.take(agent.name)) {
            tile->set(agent, m_store.views().working(agent), m_unreadOf.value(agent.name));
            tile->move(tilePlace(i));
            tiles.append(tile);
        } else {
            tiles.append(tileAt(i, agent));
        }
    }
    // Agents still shown but past those made keep their tiles, hidden, for later.
    QSet<QString> later;
    for (qsizetype i = made; i < shown; ++i) later.insert(agents.at(i).name);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (later.contains(it.key())) {
            it.value()->hide();
            m_spareTiles.insert(it.key(), it.value());
        } else {
            delete it.value();
        }
    }
    m_agentTiles = tiles;
    if (!m_teamChat) m_teamChat = new TeamChatTile(0, m_agentsBox);
    // Team chat takes the place after the last agent, counting agents whose tiles are not made
    // yet, so it does not jump when they are.
    m_teamChat->move(tilePlace(shown));
    m_teamChat->show();
    // One more for team chat and one more to round up. With 4 agents shown there are 5 tiles in 3
    // rows, and the box is 3 × 72 + 2 × 8 = 232 high. Using the full count gives the scroll bar
    // its whole range before the tiles exist.
    const qsizetype rows = (shown + 1 + 1) / 2;
    m_agentsBox->setFixedHeight(int(rows * DockTileButton::height + (rows - 1) * tileGap));
    m_unread->setCount(int(m_unreadRuns.size()));
    refresh();
}

// Takes a spare tile for this agent if there is one, and otherwise makes a new one owned by the
// agents' box.
AgentButton* OverlayView::tileAt(qsizetype index, const Agent& agent)
{
    const bool working = m_store.views().working(agent);
    const int unread = m_unreadOf.value(agent.name);
    AgentButton* tile = m_spareTiles.take(agent.name);
    if (tile) tile->set(agent, working, unread);
    else tile = new AgentButton(agent, working, unread, m_agentsBox);
    tile->move(tilePlace(index));
    // A spare tile was hidden, and a child added to a box already on screen starts hidden too.
    tile->show();
    return tile;
}

// The tiles made are always the first ones without a gap, so the list's size is also the next
// index to make. Calling this when nothing is due costs little, which lets scrolling, moves and
// refreshes all call it.
void OverlayView::makeTilesInView()
{
    const qsizetype shown = agentTileCount();
    if (m_agentTiles.size() >= shown) return;
    // The bottom of the view, within the box: rows above it are made too, so a tile
    // once made stays made. Before the column is laid out the box counts as at its top.
    const int top = m_agentsBox->mapTo(m_content, QPoint(0, 0)).y();
    const int bottom = m_scroll->verticalScrollBar()->value() + m_scroll->height() - top;
    // The box starts below the visible part, so no tile is needed yet.
    if (bottom <= 0) return;
    // A row more than the view shows, so a short scroll finds its tiles made.
    const qsizetype rows = bottom / (DockTileButton::height + tileGap) + 2;
    const qsizetype wanted = std::min(shown, rows * 2);
    const QList<Agent>& agents = m_store.agents();
    for (qsizetype i = m_agentTiles.size(); i < wanted; ++i) m_agentTiles.append(tileAt(i, agents.at(i)));
}

// The order matters. The header buttons are shown or hidden before headerWidth() adds them up, the
// rows before measure() adds their heights, and the tiles come last because they depend on the
// scroll area's new height. It works from the cached runs, so a change in the store needs
// rebuildAgents() first.
void OverlayView::refresh()
{
    const Flavor flavor = Flavor::current();
    const auto marks = DockFaces::tabMarks(flavor, int(m_unreadRuns.size()), teamChatBadge(), m_anyWorking);
    m_icon->set(m_overlay.iconSize(), m_voiceAgent.phase(), marks.unread, marks.working);
    m_tab->setToolTip(tabHelp());
    const bool expanded = m_overlay.expanded();
    m_tab->setVisible(!expanded);
    m_grid->setVisible(expanded);

    m_buttons.value(QStringLiteral("commands"))->setVisible(Features::on(Feature::commands));
    m_buttons.value(QStringLiteral("usage"))->setVisible(Features::on(Feature::usage));
    m_buttons.value(QStringLiteral("history"))->setVisible(Features::on(Feature::history));
    auto* pin = static_cast<SymbolButton*>(m_buttons.value(QStringLiteral("pin")));
    pin->setVisible(Features::on(Feature::pin));
    const bool pinned = m_overlay.pinned();
    // An unpinned pin is tilted by 45 degrees; a pinned one is filled and stands upright.
    pin->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), pinned ? 0 : 45);
    pin->setAccessibleName(pinned ? QStringLiteral("Unpin from Claude") : QStringLiteral("Pin to Claude"));
    pin->setToolTip(pinned ? QStringLiteral("Pinned to Claude's window. Click, or drag the dock away, to unpin")
                           : QStringLiteral("Pin to Claude's window: it follows Claude and makes room beside it"));

    // The column is 176 wide with 12 each side, wider when the header needs it.
    const int width = std::max(columnWidth + 24, headerWidth());
    if (m_scroll->width() != width) m_scroll->setFixedWidth(width);

    m_section->setText(DockFaces::sectionTitle(flavor));
    const int unread = int(m_unreadRuns.size());
    const QList<DockTiles::Row> shown =
        DockTiles::rows({flavor, unread, !m_store.agents().isEmpty(), [](Feature f) { return Features::on(f); }});
    // Rows left out are hidden and not removed, so they keep their state, and measure() and
    // shownRows() skip them by that flag.
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) it.value()->setVisible(shown.contains(it.key()));
    const QList<DockTiles::Tool> tools = DockTiles::tools([](Feature f) { return Features::on(f); });
    m_tools.at(0)->setVisible(tools.contains(DockTiles::Tool::liveStatus));
    m_tools.at(1)->setVisible(tools.contains(DockTiles::Tool::enhance));
    // The workspace folder is looked up when the board row is on show, and not on every refresh.
    if (shown.contains(DockTiles::Row::board)) {
        const auto workspace = FirstWorkspace::folder();
        m_board->setSubtitle(DockTiles::boardTile(workspace ? std::optional<QString>(workspace->first) : std::nullopt).subtitle);
    }
    if (m_teamChat) m_teamChat->setUnread(unread);
    measure();
    makeTilesInView();
    update();
}

// Works out the column's height, tells the overlay, and sets the scroll area to that height or to
// the screen's limit. The lens row, for example, counts 44 + 0 + 12 = 56. The stretch at the end
// has no widget and is passed over.
void OverlayView::measure()
{
    // The rows' own heights, added up: a parent's cached hint lags behind rows just shown or filled.
    double content = 0;
    QLayout* rows = m_content->layout();
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (!row || row->isHidden()) continue;
        // Redoes the widget's own layout before asking for its hint, then holds the hint within
        // the minimum and maximum, so a fixed height wins over what the contents ask for.
        auto height = [](QWidget* w) {
            if (QLayout* l = w->layout()) {
                l->invalidate();
                l->activate();
            }
            return std::clamp(w->sizeHint().height(), w->minimumHeight(), w->maximumHeight());
        };
        QLayout* box = row->layout();
        // A row made by inset() has one inner widget, which is measured directly with the margins
        // added. The header has several items and is measured as a whole.
        QWidget* inner = box && box->count() == 1 ? box->itemAt(0)->widget() : nullptr;
        content += inner ? height(inner) + box->contentsMargins().top() + box->contentsMargins().bottom() : height(row);
    }
    // A change of half a point or less is not passed on. If the overlay answers with its changed
    // signal, refresh() leads back here, and an unchanged height ends the round.
    if (std::abs(content - m_overlay.gridHeight()) > 0.5) m_overlay.setGridHeight(content);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double maxH = DockFaces::gridMaxHeight(screen ? std::optional<double>(screen->availableGeometry().height())
                                                        : std::nullopt);
    // The scroll bar may appear when the rows are taller than the limit; otherwise it is off and
    // takes no width from the tiles.
    m_scroll->setVerticalScrollBarPolicy(maxH < m_overlay.gridHeight() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedHeight(int(std::lround(DockFaces::gridHeight(m_overlay.gridHeight(), maxH))));
    sizeMayHaveChanged();
}

// The inner layout is invalidated before the outer one, and the outer one is activated at once, so
// the size hint read next is not an old cached one.
void OverlayView::sizeMayHaveChanged()
{
    if (QLayout* l = m_grid->layout()) l->invalidate();
    if (QLayout* l = layout()) {
        l->invalidate();
        l->activate();
    }
    announceSize();
}

void OverlayView::announceSize()
{
    // Only a real change: the panel's placement asks for the size again.
    const QSize hint = sizeHint();
    if (hint == m_lastHint) return;
    // Stored before the signal goes out: if a receiver's work leads back here with the same size,
    // the comparison above stops it.
    m_lastHint = hint;
    Q_EMIT resized();
}

int OverlayView::scrollHeight() const { return m_scroll->height(); }

// Watches the agents' row for moves and lets the event through, so the row still handles it as
// usual.
bool OverlayView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move) makeTilesInView();
    return QWidget::eventFilter(watched, event);
}

bool OverlayView::event(QEvent* event)
{
    // The base class goes first, since it is what brings the layout up to date.
    const bool done = QWidget::event(event);
    // The layout has just been redone for this request, so its hint is current.
    // Invalidating layouts here would post the next request: a loop for as long
    // as the dock exists.
    if (event->type() == QEvent::LayoutRequest) announceSize();
    return done;
}

void OverlayView::paintEvent(QPaintEvent*)
{
    // Collapsed, the tab paints itself and the area around it stays clear.
    if (!m_overlay.expanded()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::background();
    fill.setAlphaF(0.96f);
    // Moved in by half the width of the edge line, so the line is not cut off at the widget's
    // border.
    Panel::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, fill, QPen(Palette::edge(), 1));
}
