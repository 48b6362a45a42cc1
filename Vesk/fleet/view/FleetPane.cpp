/*
 * Joins the agent store, the hub's state and the stored layout choice into one chart on a stack of
 * pages. The store's signals and the hub's tick go through refresh(), which reads the nodes into
 * m_nodes and ends in place(). A new selection goes through follow() and a new layout through
 * showLayout(), and both reuse the nodes last read. All three ask current() first, so changes that
 * come while the pane is hidden gather in m_behind until showEvent() settles them with one
 * refresh. The toolbar's controls do not touch the charts: they write to the settings or the hub's
 * state, and the change comes back as a signal.
 */
#include "fleet/view/FleetPane.h"

#include "agents/AgentStore.h"
#include "app/Flavor.h"
#include "app/Palette.h"
#include "fleet/FleetFocus.h"
#include "fleet/FleetModel.h"
#include "fleet/FleetTexts.h"
#include "fleet/FleetToolbar.h"
#include "fleet/view/ChartLook.h"
#include "fleet/view/FleetBoard.h"
#include "fleet/view/FleetOrg.h"
#include "fleet/view/FleetOutline.h"
#include "fleet/view/FleetRadial.h"
#include "fleet/view/FleetTable.h"
#include "fleet/view/FleetTeams.h"
#include "hubstate/HubPaneState.h"
#include "platform/Defaults.h"
#include "ui/Divider.h"
#include "ui/PaletteFollow.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed in both directions, like the title, which leaves the row's spare width to the flight text.
// The button is made without a parent and gets one when it is added to the row.
QToolButton* toolButton(const QString& name, const QString& help)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setToolTip(help);
    b->setAccessibleName(help);
    b->setIconSize(QSize(14, 14));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

}  // namespace

FleetPane::FleetPane(AgentStore& store, HubPaneState& state, Defaults& defaults, Facts facts, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_defaults(defaults), m_facts(std::move(facts))
{
    m_stateLives = &state;
    setObjectName(QStringLiteral("fleetPane"));
    setAutoFillBackground(true);
    PaletteFollow::follow(this, [this] {
        QPalette pal = palette();
        const QColor bg = Palette::background(Palette::tone(pal));
        // setPalette() raises a palette change on this same widget, so leaving early on an equal
        // colour keeps the callback from answering its own change.
        if (pal.color(QPalette::Window) == bg) return;
        pal.setColor(QPalette::Window, bg);
        setPalette(pal);
    });
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("fleetToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Fleet"));
    title->setObjectName(QStringLiteral("fleetTitle"));
    title->setFont(ChartLook::font(ChartLook::Text::headline));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(title);
    m_flight = new QLabel;
    m_flight->setObjectName(QStringLiteral("flight"));
    m_flight->setFont(ChartLook::font(ChartLook::Text::callout));
    // The width comes from the row alone, not from the text. A long text therefore cannot widen
    // the pane, and cutting the text in showFlight() cannot cause another resize.
    m_flight->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_flight->setMinimumWidth(0);
    PaletteFollow::secondary(m_flight);
    m_flight->installEventFilter(this);
    row->addWidget(m_flight, 1);

    m_layoutMenu = toolButton(QStringLiteral("layoutMenu"), FleetToolbar::layoutHelp());
    m_layoutMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_layoutMenu->setPopupMode(QToolButton::InstantPopup);
    PaletteFollow::icon(m_layoutMenu, QStringLiteral("rectangle.3.group"), 14);
    auto* layouts = new QMenu(m_layoutMenu);
    // An entry only stores the raw value; the watch on the same key below does the switch, so a
    // change made elsewhere takes the same path.
    for (const FleetLayout l : FleetLayout::all())
        layouts->addAction(l.title(), this, [this, raw = l.rawValue()] { m_defaults.set(FleetLayout::key, raw); });
    m_layoutMenu->setMenu(layouts);
    row->addWidget(m_layoutMenu);

    m_meeting = toolButton(QStringLiteral("meetingMenu"), FleetToolbar::meetingHelp());
    m_meeting->setText(FleetToolbar::meetingTitle());
    m_meeting->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_meeting->setPopupMode(QToolButton::InstantPopup);
    PaletteFollow::icon(m_meeting, QStringLiteral("person.3"), 14);
    auto* meeting = new QMenu(m_meeting);
    // The teams are read as the menu opens.
    connect(meeting, &QMenu::aboutToShow, this, [this, meeting] {
        // The menu object is kept between openings, so last time's entries must go first or they
        // would pile up.
        meeting->clear();
        for (const FleetToolbar::Entry& e : FleetToolbar::meetingEntries(m_store.views().circles())) {
            if (!e.team) {
                meeting->addSeparator();
                continue;
            }
            meeting->addAction(e.title, this, [this, team = *e.team] { m_state.setMeetingSetup(std::optional<QString>(team)); });
        }
    });
    m_meeting->setMenu(meeting);
    row->addWidget(m_meeting);

    m_fill = toolButton(QStringLiteral("fill"), FleetToolbar::fillHelp(false));
    // The icon is painted in a colour taken from the palette, so a palette change has to draw it
    // anew, just as a toggle does.
    PaletteFollow::follow(m_fill, [this] { showToggles(); });
    connect(m_fill, &QToolButton::clicked, this, [this] { m_state.setChartFull(!m_state.chartFull()); });
    row->addWidget(m_fill);
    m_hide = toolButton(QStringLiteral("hide"), FleetToolbar::hideHelp());
    PaletteFollow::icon(m_hide, QStringLiteral("xmark"), 14);
    connect(m_hide, &QToolButton::clicked, this, [this] {
        // Full is dropped along with the chart, so this button does not leave a hidden chart
        // marked as full.
        m_state.setChartFull(false);
        m_state.setShowChart(false);
    });
    row->addWidget(m_hide);
    v->addWidget(bar);
    v->addWidget(Divider::line());

    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("fleetCharts"));
    m_empty = new QLabel(FleetTexts::empty());
    m_empty->setObjectName(QStringLiteral("fleetEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    PaletteFollow::secondary(m_empty);
    // The first page added becomes the current one, so this label shows until place() picks a
    // chart.
    m_stack->addWidget(m_empty);
    v->addWidget(m_stack, 1);

    connect(&store, &AgentStore::agentsChanged, this, &FleetPane::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &FleetPane::refresh);
    connect(&store, &AgentStore::runsChanged, this, &FleetPane::refresh);
    // "n up": a `done` marker written or removed, by an action or by hand. On the next
    // turn, as it may come from inside a button the redraw replaces.
    connect(&store, &AgentStore::statusChanged, this, &FleetPane::refresh, Qt::QueuedConnection);
    connect(&state, &HubPaneState::selectionChanged, this, &FleetPane::follow);
    connect(&state, &HubPaneState::ticked, this, &FleetPane::refresh);
    connect(&state, &HubPaneState::togglesChanged, this, &FleetPane::showToggles);
    m_defaults.watch(FleetLayout::key, this, [this](const QString&) { showLayout(); });
    // The signals report only later changes, so the first state is read by hand. This must stay
    // after the widgets are made, as both calls write to them.
    refresh();
    showToggles();
}

// Worked out from the stored value on each call, so the pane holds no copy that could differ from
// the setting.
FleetLayout FleetPane::layout() const { return FleetLayout::shown(m_defaults.get(FleetLayout::key)); }

std::optional<Agent> FleetPane::shown() const { return FleetFocus::shown(m_state, m_store); }

QString FleetPane::flight() const { return FleetTexts::flight(m_store.views().inFlight()); }

void FleetPane::pick(const FleetNode& node) { FleetFocus::pick(node, m_state); }

// Can be null even with missions: when the layout changes while the pane is hidden, the new
// layout's chart is not made until the pane shows again. Callers have to check.
FleetChart* FleetPane::chart() const
{
    if (m_nodes.isEmpty()) return nullptr;
    return chart(layout());
}

// Makes a chart without a parent; place() hands it to the stack, which then owns it. The open
// action captures this pane, so a chart must not be used after the pane has gone.
FleetChart* FleetPane::make(FleetLayout layout)
{
    const FleetChart::Open open = [this](const FleetNode& node) { pick(node); };
    switch (layout) {
    case FleetLayout::outline: return new FleetOutline(open);
    case FleetLayout::board: return new FleetBoard(open);
    case FleetLayout::org: return new FleetOrg(m_store, m_state, open);
    case FleetLayout::teams: return new FleetTeams(m_store, m_state, open, m_facts);
    case FleetLayout::radial: return new FleetRadial(open);
    case FleetLayout::table: return new FleetTable(open);
    }
    return new FleetOutline(open);
}

// More than a question: a false answer also sets m_behind. With m_builds at 0 it answers true,
// which lets the constructor build before the pane was ever shown. isVisible() is false under a
// hidden parent too, so a closed window counts as hidden.
bool FleetPane::current()
{
    if (m_builds == 0 || isVisible()) return true;
    m_behind = true;
    return false;
}

// One full read covers whatever was missed: five signals while hidden still make one refresh, and
// m_builds rises by 1. Called from showEvent() it passes current(), as Qt marks a widget visible
// before sending that event.
void FleetPane::refresh()
{
    if (!current()) return;
    m_behind = false;
    ++m_builds;
    m_nodes = FleetModel::nodes(m_store);
    showFlight();
    m_meeting->setVisible(FleetToolbar::meetingShown(Flavor::current() == Flavor::ostrilla, !m_store.allMissions().isEmpty()));
    place();
}

// Only the focus has moved, so m_nodes is handed over again and m_builds stays as it is.
void FleetPane::follow()
{
    if (!current()) return;
    if (FleetChart* c = chart()) c->setNodes(m_nodes, FleetFocus::focus(m_state, m_store));
}

void FleetPane::showLayout()
{
    if (current()) place();
}

void FleetPane::place()
{
    const FleetLayout l = layout();
    // Set before the empty case returns, so the menu names the chosen layout even without
    // missions.
    m_layoutMenu->setText(l.title());
    if (m_nodes.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    FleetChart* c = m_charts.value(l, nullptr);
    if (!c) {
        c = make(l);
        m_charts.insert(l, c);
        m_stack->addWidget(c);
    }
    // A kept chart may still hold the nodes from when it was last current, so it is set before it
    // becomes the visible page.
    c->setNodes(m_nodes, FleetFocus::focus(m_state, m_store));
    m_stack->setCurrentWidget(c);
}

// This body runs before the base class deletes the child widgets, so the connection is cut in
// time. When m_stateLives is null the m_state reference is dangling and must not be touched.
FleetPane::~FleetPane()
{
    // A pop-over still open closes as the charts go, and clears the state's
    // inspect: this half-destroyed pane must not hear that.
    if (m_stateLives) m_state.disconnect(this);
}

void FleetPane::showToggles()
{
    const bool full = m_state.chartFull();
    m_fill->setIcon(Symbols::icon(FleetToolbar::fillSymbol(full), Palette::secondary(Palette::tone(m_fill->palette())), 14));
    m_fill->setToolTip(FleetToolbar::fillHelp(full));
    m_fill->setAccessibleName(FleetToolbar::fillHelp(full));
}

// The tooltip holds the whole text and the label only what fits its present width. The text is cut
// again from the whole on each resize, so a wider label regains what a narrow one lost.
void FleetPane::showFlight()
{
    m_flightText = flight();
    m_flight->setToolTip(m_flightText);
    m_flight->setText(m_flight->fontMetrics().elidedText(m_flightText, Qt::ElideRight, std::max(0, m_flight->width())));
}

void FleetPane::showEvent(QShowEvent* event)
{
    // Before the first paint, so what shows is never the chart as it was hidden.
    if (m_behind) refresh();
    QWidget::showEvent(event);
}

bool FleetPane::eventFilter(QObject* watched, QEvent* event)
{
    // The flight text is cut to the room its label gets.
    if (watched == m_flight && event->type() == QEvent::Resize) showFlight();
    return QWidget::eventFilter(watched, event);
}
