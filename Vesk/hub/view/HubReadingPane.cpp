#include "hub/view/HubReadingPane.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/view/PersonForm.h"
#include "app/Palette.h"
#include "teamchat/chats/Contacts.h"
#include "ui/SecondaryLabel.h"
#include "hub/HubState.h"
#include "fleet/view/FleetPane.h"
#include "platform/Defaults.h"
#include "hub/view/AgentDashboard.h"
#include "reports/view/ChannelPane.h"
#include "reports/view/ChatPane.h"
#include "missions/view/MissionForm.h"
#include "hub/view/MissionPane.h"
#include "hub/view/MissionSlots.h"
#include "hub/view/PersonDashboard.h"
#include "reports/view/ReportsPane.h"
#include "hub/view/ShelfPane.h"

#include <QEvent>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel* centred(const QString& text, bool secondary)
{
    QLabel* label = secondary ? new SecondaryLabel(text) : new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

HubReadingPane::HubReadingPane(AgentStore& store, HubState& state, People& people, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_people(people)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal);
    m_split->setChildrenCollapsible(false);
    // A page asking for more room (the mission's chat panel opened) is heard here.
    m_split->installEventFilter(this);
    v->addWidget(m_split);
    connect(m_split, &QSplitter::splitterMoved, this, [this] { m_placeChart = false; });
    m_route.identity = QStringLiteral("-");

    connect(&store, &AgentStore::agentsChanged, this, &HubReadingPane::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &HubReadingPane::refresh);
    connect(&store, &AgentStore::archivedChanged, this, &HubReadingPane::refresh);
    connect(&store, &AgentStore::runsChanged, this, &HubReadingPane::refresh);
    connect(&state, &HubState::selectionChanged, this, &HubReadingPane::refresh);
    connect(&state, &HubState::togglesChanged, this, &HubReadingPane::showColumns);  // the fleet chart
    connect(&people, &People::allChanged, this, &HubReadingPane::refresh);
    refresh();
}

void HubReadingPane::makeChart()
{
    // Made when first shown: it reads every mission's runs at each publication.
    m_chart = new FleetPane(m_store, m_state, Defaults::shared(),
                            [&store = m_store](const Agent& agent) { return MissionSlots::info(agent, store, {}); });
    m_chart->setMinimumWidth(chartLeast);
    // The chart keeps its width as the window grows; the page takes the rest.
    QSizePolicy chartPolicy = m_chart->sizePolicy();
    chartPolicy.setHorizontalStretch(0);
    m_chart->setSizePolicy(chartPolicy);
    m_split->addWidget(m_chart);
}

QWidget* HubReadingPane::makePage(const HubRoute& route)
{
    using P = HubRoute::Page;
    switch (route.page) {
    case P::nothing: return new QWidget;
    case P::chat: return new ChatPane(route.value, m_store, m_state);
    case P::mission: return new MissionPane(route.value, m_store, m_state);
    case P::missionGone: return centred(QStringLiteral("That mission is gone."), true);
    case P::editMission: return new MissionForm(m_state.missionForm(m_store, m_people), nullptr, &m_state);
    case P::shelf: return new ShelfPane(m_store);
    case P::briefs: return new ReportsPane(ReportsList::Place::briefs, m_store, m_state);
    case P::room: return new ReportsPane(ReportsList::Place::room, m_store, m_state);
    case P::channel: return new ChannelPane(route.value, m_store, m_state);
    case P::agent:
        if (const std::optional<TeamContact> contact = Contacts::contact(route.value, m_store))
            return new AgentDashboard(*contact, m_store, m_state);
        return centred(QStringLiteral("That agent is gone."), true);
    case P::agentGone: return centred(QStringLiteral("That agent is gone."), true);
    case P::newAgent:
        return new PersonForm(m_people, std::nullopt, {}, [this](const std::optional<Person>& person) {
            if (person) m_state.setSelection(HubSelection::person(person->id));
        });
    case P::person: return new PersonDashboard(route.value, m_store, m_state, m_people);
    }
    return new QWidget;
}

void HubReadingPane::refresh()
{
    const HubRoute route = HubRoute::of(m_state.selection(), m_store, m_people);
    bool replaced = false;
    if (route.identity != m_route.identity || route.page != m_route.page) {
        QWidget* next = makePage(route);
        next->setObjectName(next->objectName().isEmpty() ? QStringLiteral("page") : next->objectName());
        QSizePolicy pagePolicy = next->sizePolicy();
        pagePolicy.setHorizontalPolicy(QSizePolicy::Expanding);
        pagePolicy.setHorizontalStretch(1);
        next->setSizePolicy(pagePolicy);
        const int pageWas = m_page ? m_page->width() : 0;
        const int chartWas = m_chart && m_chart->isVisible() ? m_chart->width() : 0;
        m_split->insertWidget(0, next);
        if (m_page) {
            m_page->hide();
            m_page->deleteLater();
        }
        m_page = next;
        // A new page takes the old one's place; the chart keeps the width it had,
        // giving way only to a page that needs more.
        if (chartWas > 0) setSplit(pageWas, chartWas);
        replaced = chartWas > 0;
    }
    m_route = route;
    m_keepChart = replaced;
    showColumns();
    m_keepChart = false;
}

void HubReadingPane::showColumns()
{
    const HubRoute::Column column = HubRoute::column(m_state.showChart(), m_state.chartFull());
    const bool cameUp = column == HubRoute::Column::split && !m_splitShown;
    m_splitShown = column == HubRoute::Column::split;
    m_page->setVisible(column != HubRoute::Column::chart);
    if (column != HubRoute::Column::page && !m_chart) makeChart();
    if (m_chart) m_chart->setVisible(column != HubRoute::Column::page);
    fitLeast();
    if (cameUp) m_placeChart = true;
    if (!m_splitShown) m_placeChart = false;
    placeChart();
}

void HubReadingPane::fitLeast()
{
    // A page is never squeezed past what its own layout needs (a mission's runs with
    // the chat panel beside them), else its right part runs past the window's edge.
    // Beside each other, neither page nor chart goes below its least: the column asks
    // for both (the window or the sidebar gives way), never cutting the chart off.
    const int page = std::max(pageLeast, m_page->minimumSizeHint().width());
    m_page->setMinimumWidth(page);
    const bool split = HubRoute::column(m_state.showChart(), m_state.chartFull()) == HubRoute::Column::split;
    const int least = std::max(columnLeast, split ? page + m_split->handleWidth() + chartLeast : page);
    if (least == minimumWidth()) return;
    setMinimumWidth(least);
    emit leastChanged();
}

bool HubReadingPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_split && event->type() == QEvent::LayoutRequest && m_page) fitLeast();
    return QWidget::eventFilter(watched, event);
}

void HubReadingPane::placeChart()
{
    // Beside the page: its own width where there is room, else what is left; again as
    // the window first finds its size, until the user drags the divider.
    if (!m_placeChart || m_keepChart || !isVisible()) return;
    const int room = m_split->width() - m_split->handleWidth();
    const int page = m_page->minimumWidth();
    const int chart = std::clamp(room - page, chartLeast, chartIdeal);
    setSplit(std::max(page, room - chart), chart);
}

void HubReadingPane::setSplit(int page, int chart)
{
    // The page just replaced may still be in the splitter until it is deleted.
    QList<int> sizes;
    for (int i = 0; i < m_split->count(); ++i) {
        QWidget* w = m_split->widget(i);
        sizes << (w == m_chart ? chart : w == m_page ? page : 0);
    }
    m_split->setSizes(sizes);
}

void HubReadingPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChart();
}

void HubReadingPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeChart();
}
