/*
 * Lays out the fleet as a tree on a zoomable canvas: a top box, a lead box per mission and the
 * member boxes below, joined by Lines. apply runs build when the shape changed, then paint for
 * texts and colours, then lets the pop-overs follow; the boxes are positioned only at the end of
 * build. Columns and members are matched to nodes by index, so both must keep the same order. A
 * click on a lead or member box stores its key in HubPaneState::inspect, which makes ChartPopovers
 * open the inspector.
 */
#include "fleet/view/FleetOrg.h"

#include "agents/AgentStore.h"
#include "app/Palette.h"
#include "fleet/FleetKeys.h"
#include "fleet/FleetModel.h"
#include "fleet/FleetTexts.h"
#include "fleet/ZoomScale.h"
#include "fleet/view/AgentInspector.h"
#include "fleet/view/ChartLook.h"
#include "fleet/view/ChartPopovers.h"
#include "fleet/view/Lines.h"
#include "fleet/view/OrgBox.h"
#include "fleet/view/Zoomable.h"
#include "hubstate/HubPaneState.h"
#include "platform/Defaults.h"

#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr double padding = 24;
constexpr double topWidth = 300;

QStringList memberNames(const FleetNode& mission)
{
    // Taken from the mission's satellites rather than from children; paint passes the list along
    // with each member's title to pick its colour.
    QStringList names;
    if (mission.agent.mission && mission.agent.mission->satellites)
        for (const auto& s : *mission.agent.mission->satellites) names << s.name;
    return names;
}

// An empty member list counts as no team, so build makes neither lines nor members and the lead
// takes its mission kind's colour.
bool hasTeam(const FleetNode& node) { return node.children && !node.children->isEmpty(); }
}  // namespace

FleetOrg::FleetOrg(AgentStore& store, HubPaneState& state, Open open, QWidget* parent)
    : FleetChart(std::move(open), parent), m_store(store), m_state(state)
{
    setObjectName(QStringLiteral("fleetOrg"));
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("orgChart"));
    m_canvas->setAttribute(Qt::WA_TranslucentBackground);
    m_top = new OrgBox(QSizeF(topWidth, m_geometry.box.height()), true, m_canvas);
    m_top->setObjectName(QStringLiteral("relay"));
    m_topLines = new Lines(m_canvas);
    m_zoom = new Zoomable(m_geometry.canvas({}), Defaults::shared(), ZoomScale::orgKey, m_canvas, this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_zoom);
    m_pops = new ChartPopovers(state, this);
}

OrgBox* FleetOrg::lead(const QString& mission) const
{
    // In setNodes the nodes are already new while m_columns is still the old list until build has
    // run, so the walk stops at the shorter one.
    for (int i = 0; i < nodes().size() && i < m_columns.size(); ++i)
        if (nodes().at(i).id == mission) return m_columns.at(i).lead;
    return nullptr;
}

OrgBox* FleetOrg::member(const QString& memberId) const
{
    for (int i = 0; i < nodes().size() && i < m_columns.size(); ++i) {
        const FleetNode& n = nodes().at(i);
        if (!n.children) continue;
        for (int j = 0; j < n.children->size() && j < m_columns.at(i).members.size(); ++j)
            if (n.children->at(j).id == memberId) return m_columns.at(i).members.at(j);
    }
    return nullptr;
}

Lines* FleetOrg::memberLines(const QString& mission) const
{
    for (int i = 0; i < nodes().size() && i < m_columns.size(); ++i)
        if (nodes().at(i).id == mission) return m_columns.at(i).lines;
    return nullptr;
}

bool FleetOrg::shows(const QString& key) const { return m_pops->shows(key); }
void FleetOrg::setShows(const QString& key, bool on) { m_pops->setShows(key, on); }

void FleetOrg::apply(bool reshaped)
{
    // build comes first because it registers and places the boxes that follow then uses as
    // anchors.
    if (reshaped) build();
    paint();
    m_pops->follow();
}

void FleetOrg::build()
{
    // The boxes are children of m_canvas, which outlives a rebuild, so they are deleted by hand;
    // lines is null for a column without a team, which delete accepts.
    for (const Column& c : std::as_const(m_columns)) {
        delete c.lead;
        delete c.lines;
        qDeleteAll(c.members);
    }
    m_columns.clear();
    m_pops->clear();
    for (int i = 0; i < nodes().size(); ++i) {
        const FleetNode& node = nodes().at(i);
        Column column;
        column.lead = new OrgBox(m_geometry.box, false, m_canvas);
        column.lead->setObjectName(QStringLiteral("lead"));
        column.lead->setHelp(QStringLiteral("Click for this agent, and its mission's reports beside the chart"));
        const QString leadKey = FleetKeys::orgLead(node.id);
        // The index fits for as long as the box exists: a change in shape remakes the boxes, and
        // other changes keep the order. Reading nodes() at click time gives the current data.
        connect(column.lead, &OrgBox::clicked, this, [this, i, leadKey] {
            if (i >= nodes().size()) return;
            open(nodes().at(i));
            m_state.setInspect(leadKey);
        });
        m_pops->add(leadKey, column.lead, [this, i]() -> QWidget* {
            return new AgentInspector(nodes().at(i).agent, std::nullopt, m_store);
        });
        if (hasTeam(node)) {
            column.lines = new Lines(m_canvas);
            for (int j = 0; j < node.children->size(); ++j) {
                auto* box = new OrgBox(m_geometry.sat, false, m_canvas);
                box->setObjectName(QStringLiteral("member"));
                box->setHelp(QStringLiteral("Click for its attributes"));
                const QString key = FleetKeys::orgMember(node.children->at(j).id);
                connect(box, &OrgBox::clicked, this, [this, key] { m_state.setInspect(key); });
                m_pops->add(key, box, [this, i, j]() -> QWidget* {
                    const FleetNode& mission = nodes().at(i);
                    // Copied, because the inspector's callback keeps the child and may run after
                    // setNodes has replaced the list.
                    const FleetNode child = mission.children->at(j);
                    return new AgentInspector(mission.agent, child.satellite, m_store, [this, child] { open(child); });
                });
                column.members << box;
            }
        }
        for (QWidget* w : {static_cast<QWidget*>(column.lead), static_cast<QWidget*>(column.lines)})
            if (w) w->show();
        for (OrgBox* b : std::as_const(column.members)) b->show();
        m_columns << column;
    }
    place();
}

void FleetOrg::place()
{
    const QList<FleetNode>& all = nodes();
    const double total = m_geometry.total(all);
    const QSizeF canvas = m_geometry.canvas(all);
    // The assistant's box is wider than a lone mission's column: the canvas
    // grows to hold it rather than cut it.
    const double inner = std::max(total, topWidth);
    m_zoom->setChartSize(QSizeF(inner + OrgGeometry::margin, canvas.height()));
    // A lone 200 wide column gives inner 300 and mid 174: the top box starts at 24 and the columns
    // at 74. With a total of 700, mid is 374, the top box starts at 224 and the columns at 24.
    const double mid = padding + inner / 2;
    double y = padding;
    m_top->move(int(mid - topWidth / 2), int(y));
    y += m_geometry.box.height();
    const double left = mid - total / 2;
    m_topLines->setGeometry(QRectF(left, y, std::max(total, 1.0), m_geometry.level).toRect());
    QList<double> centres;
    for (int i = 0; i < all.size(); ++i) centres << m_geometry.centre(all, i);
    // These positions count from the left edge of the lines widget, which is where the columns
    // start; total / 2 falls under the middle of the top box.
    m_topLines->set(total / 2, centres);
    m_topLines->setVisible(!all.isEmpty());
    y += m_geometry.level;
    double x = left;
    for (int i = 0; i < all.size() && i < m_columns.size(); ++i) {
        const FleetNode& node = all.at(i);
        const double w = m_geometry.columnWidth(node);
        const Column& c = m_columns.at(i);
        c.lead->move(int(x + (w - m_geometry.box.width()) / 2), int(y));
        if (c.lines) {
            const int k = int(c.members.size());
            // Members and their lines share a band centred in the column; box j stands j * (sat
            // width + satGap) from its start, and memberCentres must agree with that step.
            const double band = m_geometry.band(k);
            const double bx = x + (w - band) / 2;
            const double by = y + m_geometry.box.height();
            c.lines->setGeometry(QRectF(bx, by, band, m_geometry.level).toRect());
            c.lines->set(band / 2, m_geometry.memberCentres(k));
            for (int j = 0; j < k; ++j)
                c.members.at(j)->move(int(bx + j * (m_geometry.sat.width() + m_geometry.satGap)), int(by + m_geometry.level));
        }
        // This step must match what total and centre assume, or the top lines miss the leads.
        x += w + m_geometry.gap;
    }
}

void FleetOrg::paint()
{
    const QPalette pal = palette();
    m_top->set({FleetTexts::relay(), FleetModel::channels(), ChartLook::accent(pal), false, ChartLook::accent(pal)});
    for (int i = 0; i < nodes().size() && i < m_columns.size(); ++i) {
        const FleetNode& node = nodes().at(i);
        const Column& c = m_columns.at(i);
        const QColor fill = hasTeam(node) ? Palette::lead() : Palette::colorOfKind(node.agent.mission ? node.agent.mission->kind : std::nullopt);
        c.lead->set({FleetModel::leadName(node.agent.mission), node.title, FleetNode::color(node.status), focused(node), fill});
        if (!node.children) continue;
        const QStringList names = memberNames(node);
        for (int j = 0; j < node.children->size() && j < c.members.size(); ++j) {
            const FleetNode& child = node.children->at(j);
            c.members.at(j)->set({child.title, FleetTexts::lastText(child), FleetNode::color(child.status), false,
                                  Palette::colorOfAgent(child.title, names)});
        }
    }
}

void FleetOrg::hideEvent(QHideEvent* event)
{
    FleetChart::hideEvent(event);
    // When the pop-over reports that it closed, the handler from ChartPopovers::show clears
    // inspect if it still holds that key, so the pop-over does not come back by itself.
    m_pops->closeAll();
}

void FleetOrg::showEvent(QShowEvent* event)
{
    FleetChart::showEvent(event);
    // ChartPopovers::show does nothing while this widget is hidden, so a key set in the meantime
    // is picked up here.
    m_pops->follow();
}
