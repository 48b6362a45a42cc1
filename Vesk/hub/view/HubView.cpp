#include "hub/view/HubView.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Features.h"
#include "app/Palette.h"
#include "hub/HubMarks.h"
#include "hub/HubState.h"
#include "hub/view/AgentEditor.h"
#include "hub/view/HubReadingPane.h"
#include "hub/view/HubSidebarView.h"
#include "ui/FillButton.h"
#include "ui/PaletteFollow.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <algorithm>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int hubWindowLeast = 760;
}  // namespace

QString HubView::chartHelp()
{
    return QStringLiteral("Show or hide the fleet chart beside what you're reading (Ctrl+Shift+F)");
}

HubView::HubView(AgentStore& store, HubState& state, People& people, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_people(people)
{
    setMinimumSize(hubWindowLeast, 460);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 6, 8, 6);
    toolbar->addStretch();
    toolbar->addWidget(new FillButton);
    if (Features::on(Feature::missions)) {
        m_chartAction = new QAction(QStringLiteral("Fleet chart"), this);
        m_chartAction->setCheckable(true);
        m_chartAction->setChecked(state.showChart());
        m_chartAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
        m_chartAction->setShortcutContext(Qt::WindowShortcut);
        m_chartAction->setToolTip(chartHelp());
        connect(m_chartAction, &QAction::toggled, this, [this](bool on) { m_state.setShowChart(on); });
        addAction(m_chartAction);
        m_chart = new QToolButton;
        m_chart->setObjectName(QStringLiteral("fleetChart"));
        m_chart->setAutoRaise(true);
        m_chart->setDefaultAction(m_chartAction);
        m_chart->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // In the grey of the appearance of the moment, light or dark.
        PaletteFollow::follow(m_chart, [this] {
            m_chartAction->setIcon(Symbols::icon(QStringLiteral("point.3.connected.trianglepath.dotted"),
                                                 Palette::secondary(Palette::tone(m_chart->palette())), 16));
        });
        toolbar->addWidget(m_chart);
    }
    v->addLayout(toolbar);

    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    m_sidebar = new HubSidebarView(store, state, people);
    m_sidebar->setMinimumWidth(250);
    m_sidebar->setMaximumWidth(380);
    m_reading = new HubReadingPane(store, state, people);
    split->addWidget(m_sidebar);
    split->addWidget(m_reading);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({290, 1000});
    v->addWidget(split, 1);

    // Queued: the store then points the hub at the assistant (which clears the
    // selection) in the same breath, and the new chat must come after that.
    connect(&store, &AgentStore::newChatRequestChanged, this, [this] {
        if (!m_store.requests().pendingImage()) return;
        m_state.setSelection(HubSelection::newChat());
        // The chart at full width hides the page: the composer the picture waits in comes forward.
        m_state.setChartFull(false);
    }, Qt::QueuedConnection);
    connect(&state, &HubState::selectionChanged, this, &HubView::markSeenIfShown);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { markSeenIfShown(); });
    connect(&state, &HubState::togglesChanged, this, &HubView::followState);
    connect(m_reading, &HubReadingPane::leastChanged, this, &HubView::fitLeast);
    followState();
}

void HubView::followState()
{
    fitLeast();
    if (m_chartAction && m_chartAction->isChecked() != m_state.showChart()) m_chartAction->setChecked(m_state.showChart());
    if (m_state.agentEdit() && (!m_editor || m_editor->property("target").toUuid() != m_state.agentEdit()->id))
        showAgentEditor(*m_state.agentEdit());
    // One sheet per invite: a new invite replaces it, no invite closes it.
    const std::optional<MeetingInvite>& invite = m_state.meetingSetup();
    if (invite && (!m_meeting || m_meeting->model().invite().id != invite->id))
        showMeetingSetup(*invite);
    else if (!invite && m_meeting && m_meeting->isVisible())
        m_meeting->reject();
}

void HubView::fitLeast()
{
    // The window never gets narrower than the sidebar and the reading column need,
    // which is wider while the chart stands beside the page or the page asks for more.
    if (auto* split = qobject_cast<QSplitter*>(m_reading->parentWidget()))
        setMinimumWidth(std::max(hubWindowLeast, m_sidebar->minimumWidth() + split->handleWidth() + m_reading->minimumWidth()));
}

void HubView::showMeetingSetup(const MeetingInvite& invite)
{
    if (m_meeting) {
        m_meeting->disconnect(this);
        m_meeting->deleteLater();
    }
    const QString team = invite.team;
    auto* sheet = new MeetingSetup(invite, m_store, [this, team] { m_state.setSelection(HubSelection::room(team)); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_meeting = sheet;
    const QUuid id = invite.id;
    connect(sheet, &QDialog::finished, this, [this, id] {
        if (m_state.meetingSetup() && m_state.meetingSetup()->id == id) m_state.setMeetingSetup(std::nullopt);
    });
    sheet->open();
}

bool HubView::isTeam(const AgentEditTarget& target) const
{
    if (target.mission)
        for (const Agent& a : m_store.allMissions())
            if (a.name == *target.mission && a.mission)
                return !a.mission->satellites.value_or(QList<Mission::Satellite>()).isEmpty();
    return m_state.draft().satellites.size() > 1;
}

void HubView::commit(const AgentEditTarget& target, const std::optional<MissionDraft::Satellite>& result)
{
    HubCommit::commit(target, result, m_store, m_state, m_people);
}

void HubView::showAgentEditor(const AgentEditTarget& target)
{
    if (m_editor) m_editor->deleteLater();
    auto* sheet = new AgentEditor(target, isTeam(target),
                                  [this, target](const std::optional<MissionDraft::Satellite>& result) { commit(target, result); },
                                  this);
    sheet->setProperty("target", target.id);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = sheet;
    const QUuid id = target.id;
    connect(sheet, &QDialog::finished, this, [this, id] {
        if (m_state.agentEdit() && m_state.agentEdit()->id == id) m_state.setAgentEdit(std::nullopt);
    });
    sheet->open();
}

void HubView::paintEvent(QPaintEvent*)
{
    // Painted, not set in the palette, so the children follow an appearance change.
    QPainter p(this);
    p.fillRect(rect(), Palette::background(Palette::tone(palette())));
}

void HubView::markSeenIfShown()
{
    // Qt has an active window only while the application is active; the window
    // itself is compared, never its title, which team chat or a dialog might share.
    if (!window() || QApplication::activeWindow() != window()) return;
    const QList<Run> runs = HubMarks::runsToMark(m_store, m_state.selection());
    if (!runs.isEmpty()) m_store.operations().markSeen(runs);
}
