/*
 * Lays out the missions as a zoomable chart: child widgets for headings, leads, members and
 * connector lines, over a canvas that paints the team and mission frames. apply() runs build()
 * when told the nodes are reshaped, then paint(), which ends in place(), and last lets the
 * pop-overs follow. Widgets are matched to nodes by mission id and, for members, by position among
 * the children, so a change of either needs a new build(). A click writes a key into HubPaneState,
 * and the pop-over registered under that key makes its content from the nodes as they are then.
 */
#include "fleet/view/FleetTeams.h"

#include "agents/AgentStore.h"
#include "app/Flavor.h"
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
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr double teamsPadding = 24;
constexpr double teamsTopWidth = 300;
constexpr double topHeight = 56;
// Between a team's label and the mission boxes under it.
constexpr double labelSpacing = 6;
// Between a mission's heading and its lead box.
constexpr double afterHeading = 8;

double labelHeight() { return QFontMetricsF(ChartLook::font(ChartLook::Text::caption, QFont::DemiBold)).height(); }
// Must match what Heading::paintEvent draws: the title line, 1 of space, the second line. With a
// smaller value the second line would be cut off at the widget's edge.
double headingHeight()
{
    return QFontMetricsF(ChartLook::font(ChartLook::Text::caption, QFont::DemiBold)).height() + 1 +
           QFontMetricsF(ChartLook::font(ChartLook::Text::caption2)).height();
}

// The names of all the mission's satellites, which paint() hands to Palette::colorOfAgent together
// with one member's title. Empty when the node has no mission or the mission no satellites.
QStringList teamMemberNames(const FleetNode& mission)
{
    QStringList names;
    if (mission.agent.mission && mission.agent.mission->satellites)
        for (const auto& s : *mission.agent.mission->satellites) names << s.name;
    return names;
}

// A node without a mission still gets a colour: the one the palette gives for no kind.
QColor missionColor(const FleetNode& node)
{
    return Palette::colorOfKind(node.agent.mission ? node.agent.mission->kind : std::nullopt);
}

// A mission's heading: its title over its kind and next run, clickable all over.
class Heading : public QWidget {
public:
    // May be left empty; a release then does nothing.
    std::function<void()> clicked;
    QString title, line;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFont t = ChartLook::font(ChartLook::Text::caption, QFont::DemiBold);
        const QFont s = ChartLook::font(ChartLook::Text::caption2);
        const QFontMetricsF ft(t), fs(s);
        p.setPen(ChartLook::text(palette()));
        // Both texts are cut to the widget's width, so a long title stays on its one line and the
        // heights in headingHeight() hold.
        ChartLook::drawCentred(p, {ft.elidedText(title, Qt::ElideRight, width())}, t, QRectF(0, 0, width(), ft.height()));
        p.setPen(ChartLook::secondary(palette()));
        ChartLook::drawCentred(p, {fs.elidedText(line, Qt::ElideRight, width())}, s, QRectF(0, ft.height() + 1, width(), fs.height()));
    }
    // QWidget's own handler would ignore the press, and Qt would then pass it on to the canvas and
    // the widgets around it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the heading and let go outside doesn't count as a click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
    }
};

}  // namespace

// The chart's own drawing under its boxes: the team boxes with their labels
// and the missions' boxes.
class TeamsCanvas : public QWidget {
public:
    // Boxes here and in MissionFrame are in the canvas's own coordinates, the same ones the child
    // widgets are placed in.
    struct Team {
        QRectF box;
        QString name;
    };
    struct MissionFrame {
        QString id;
        QRectF box;
        QColor colour;
        bool focused = false;
    };
    // Both lists are emptied and filled again by FleetTeams::place(), which then has to call
    // update(), since changing them repaints nothing. missionBox() and groupBox() read them too.
    QList<Team> teams;
    QList<MissionFrame> missions;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = ChartLook::secondary(palette());
        // Teams come first, so that the mission boxes lie on top of their team's box.
        for (const Team& t : std::as_const(teams)) {
            QPainterPath shape;
            // A pen is centred on its path, so moving the path in by half of the 1-wide pen keeps
            // the whole outline inside the box.
            shape.addRoundedRect(t.box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
            p.fillPath(shape, ChartLook::faded(secondary, 0.05));
            QPen dashed(ChartLook::faded(secondary, 0.35), 1);
            // Dash lengths count in pen widths: at width 1, 5 drawn and 4 left out.
            dashed.setDashPattern({5, 4});
            p.setPen(dashed);
            p.drawPath(shape);
            const QFont f = ChartLook::font(ChartLook::Text::caption, QFont::DemiBold);
            const double h = QFontMetricsF(f).height();
            const QRectF label(t.box.left() + 12, t.box.top() + 12, t.box.width() - 24, h);
            // The symbol fills a square as high as the text line; the name starts 4 after it.
            Symbols::paint(&p, QRectF(label.left(), label.top(), h, h), QStringLiteral("person.3"), secondary);
            p.setPen(secondary);
            p.setFont(f);
            p.drawText(label.adjusted(h + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, t.name);
        }
        const QColor accent = ChartLook::accent(palette());
        for (const MissionFrame& m : std::as_const(missions)) {
            // Half the pen's width again: 1 for the 2-wide focus outline, 0.5 for the plain 1-wide
            // one. Both outlines so end at the same outer edge.
            const double inset = m.focused ? 1 : 0.5;
            QPainterPath shape;
            shape.addRoundedRect(m.box.adjusted(inset, inset, -inset, -inset), 12, 12);
            p.fillPath(shape, ChartLook::faded(m.colour, 0.06));
            p.setPen(m.focused ? QPen(accent, 2) : QPen(ChartLook::faded(m.colour, 0.45), 1));
            p.drawPath(shape);
        }
    }
};

FleetTeams::FleetTeams(AgentStore& store, HubPaneState& state, Open open, Facts facts, QWidget* parent)
    : FleetChart(std::move(open), parent), m_store(store), m_state(state), m_facts(std::move(facts))
{
    setObjectName(QStringLiteral("fleetTeams"));
    m_canvas = new TeamsCanvas;
    m_canvas->setObjectName(QStringLiteral("teamsChart"));
    m_canvas->setAttribute(Qt::WA_TranslucentBackground);
    m_top = new OrgBox(QSizeF(teamsTopWidth, topHeight), true, m_canvas);
    m_top->setObjectName(QStringLiteral("relay"));
    m_topLines = new Lines(m_canvas);
    // The chart starts at the size for no groups; place() sets the real one. The canvas must exist
    // by now, as the zoom view takes it.
    m_zoom = new Zoomable(m_geometry.canvas({}), Defaults::shared(), ZoomScale::teamsKey, m_canvas, this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_zoom);
    m_pops = new ChartPopovers(state, this);
}

QWidget* FleetTeams::chart() const { return m_canvas; }

QList<FleetTeams::Group> FleetTeams::groups() const
{
    // In the ostrilla edition the second argument is false, which turns the grouping by team off.
    return TeamsGeometry::groups(nodes(), Flavor::current() != Flavor::ostrilla);
}

// Points into the current node list, so look a node up again by id when it is needed and don't
// keep the pointer past a change of the nodes.
const FleetNode* FleetTeams::missionNode(const QString& id) const
{
    for (const FleetNode& n : nodes())
        if (n.id == id) return &n;
    return nullptr;
}

QWidget* FleetTeams::heading(const QString& mission) const
{
    for (const Box& b : m_boxes)
        if (b.id == mission) return b.heading;
    return nullptr;
}

OrgBox* FleetTeams::lead(const QString& mission) const
{
    for (const Box& b : m_boxes)
        if (b.id == mission) return b.lead;
    return nullptr;
}

// Null for an unknown mission and also for one without members, as build() makes no lines for it.
Lines* FleetTeams::memberLines(const QString& mission) const
{
    for (const Box& b : m_boxes)
        if (b.id == mission) return b.lines;
    return nullptr;
}

// Members carry no id of their own, so the child's position in its node picks the widget. Both
// sizes bound the loop, in case the node has more children than were built.
OrgBox* FleetTeams::member(const QString& memberId) const
{
    for (const Box& b : m_boxes) {
        const FleetNode* n = missionNode(b.id);
        if (!n || !n->children) continue;
        for (int j = 0; j < n->children->size() && j < b.members.size(); ++j)
            if (n->children->at(j).id == memberId) return b.members.at(j);
    }
    return nullptr;
}

// As of the last place(); an empty rectangle when the mission isn't on the chart.
QRectF FleetTeams::missionBox(const QString& mission) const
{
    for (const TeamsCanvas::MissionFrame& m : std::as_const(m_canvas->missions))
        if (m.id == mission) return m.box;
    return {};
}

// The key is "team:" and the team's name, so "team:Research" finds the box labelled "Research".
QRectF FleetTeams::groupBox(const QString& group) const
{
    for (const TeamsCanvas::Team& t : std::as_const(m_canvas->teams))
        if (QStringLiteral("team:") + t.name == group) return t.box;
    return {};
}

bool FleetTeams::shows(const QString& key) const { return m_pops->shows(key); }
void FleetTeams::setShows(const QString& key, bool on) { m_pops->setShows(key, on); }

// The order matters: paint() fills and places the widgets build() made, and the pop-overs follow
// once their anchors are in place.
void FleetTeams::apply(bool reshaped)
{
    if (reshaped) build();
    paint();
    m_pops->follow();
}

// Throws away every mission's widgets and makes new ones in node order. Texts, colours and
// positions are left to paint() and place(), so it can't stand alone.
void FleetTeams::build()
{
    for (const Box& b : std::as_const(m_boxes)) {
        delete b.heading;
        delete b.lead;
        delete b.lines;
        qDeleteAll(b.members);
    }
    // Drops the pointers just deleted, before anything can look them up.
    m_boxes.clear();
    // The old registrations name anchors that are gone; the loop below adds new ones.
    m_pops->clear();
    for (const FleetNode& node : nodes()) {
        Box box;
        box.id = node.id;
        const QString id = node.id;
        auto* heading = new Heading(m_canvas);
        heading->setObjectName(QStringLiteral("heading"));
        heading->setCursor(Qt::PointingHandCursor);
        heading->setToolTip(QStringLiteral("The mission: what it's for, when it runs, its team"));
        const QString missionKey = FleetKeys::teamsMission(id);
        // Captures the id and not the node, as the widgets outlive updates that change the nodes
        // without a rebuild. If the mission has gone, nothing is opened, but the key is still set.
        heading->clicked = [this, id, missionKey] {
            if (const FleetNode* n = missionNode(id)) open(*n);
            m_state.setInspect(missionKey);
        };
        // Without a facts maker no pop-over is registered for the heading, though its click still
        // opens the mission.
        if (m_facts)
            m_pops->add(missionKey, heading, [this, id]() -> QWidget* {
                const FleetNode* n = missionNode(id);
                // A mission that has gone in the meantime gives the content of an empty agent.
                return m_facts(n ? n->agent : Agent());
            });
        box.heading = heading;

        box.lead = new OrgBox(m_geometry.agent, false, m_canvas);
        box.lead->setObjectName(QStringLiteral("lead"));
        box.lead->setHelp(QStringLiteral("The lead: writes the mission's report"));
        const QString leadKey = FleetKeys::teamsLead(id);
        connect(box.lead, &OrgBox::clicked, this, [this, leadKey] { m_state.setInspect(leadKey); });
        m_pops->add(leadKey, box.lead, [this, id]() -> QWidget* {
            const FleetNode* n = missionNode(id);
            return new AgentInspector(n ? n->agent : Agent(), std::nullopt, m_store);
        });
        // A mission without members keeps box.lines null; place() and the show loop below test for
        // that.
        if (node.children && !node.children->isEmpty()) {
            box.lines = new Lines(m_canvas);
            for (int j = 0; j < node.children->size(); ++j) {
                auto* member = new OrgBox(m_geometry.agent, false, m_canvas);
                member->setObjectName(QStringLiteral("member"));
                const QString key = FleetKeys::teamsMember(node.children->at(j).id);
                connect(member, &OrgBox::clicked, this, [this, key] { m_state.setInspect(key); });
                m_pops->add(key, member, [this, id, j]() -> QWidget* {
                    const FleetNode* n = missionNode(id);
                    // The member is found by its position at build time, so the position is
                    // checked against the present children; a blank widget stands in when it no
                    // longer exists.
                    if (!n || !n->children || j >= n->children->size()) return new QWidget;
                    // A copy, because the inspector's callback may run after the node list has
                    // been replaced.
                    const FleetNode child = n->children->at(j);
                    return new AgentInspector(n->agent, child.satellite, m_store, [this, child] { open(child); });
                });
                box.members << member;
            }
        }
        // Qt keeps a child hidden when it is added to a parent that is already visible, so after a
        // rebuild the new widgets need an explicit show().
        for (QWidget* w : {box.heading, static_cast<QWidget*>(box.lead), static_cast<QWidget*>(box.lines)})
            if (w) w->show();
        for (OrgBox* b : std::as_const(box.members)) b->show();
        m_boxes << box;
    }
}

// Works from top to bottom, with y as the running edge: the top box at 24, its lines from 24 + 56
// = 80, and the groups' row one level further down. It also refills the canvas's frames, so it
// runs after build() and on every paint().
void FleetTeams::place()
{
    const QList<Group> all = groups();
    const double total = m_geometry.total(all);
    m_zoom->setChartSize(m_geometry.canvas(all));
    // With a total of 1000 the middle is 24 + 500 = 524, and the 300-wide top box starts at 374.
    const double mid = teamsPadding + total / 2;
    double y = teamsPadding;
    m_top->move(int(mid - teamsTopWidth / 2), int(y));
    y += topHeight;
    // The groups' row is centred under the top box.
    double used = m_geometry.gap * std::max(int(all.size()) - 1, 0);
    for (const Group& g : all) used += m_geometry.groupWidth(g);
    // With a total of 300 and a row of 200, 50 is left over on either side and the row starts at
    // 24 + 50 = 74.
    const double left = teamsPadding + (total - used) / 2;
    m_topLines->setGeometry(QRectF(teamsPadding, y, total, m_geometry.level).toRect());
    QList<double> centres;
    // The lines' widget starts at teamsPadding, so its points are counted from there and not from
    // the canvas's edge. In the example above, the first group's centre is moved by 74 - 24 = 50.
    for (int i = 0; i < all.size(); ++i) centres << left - teamsPadding + m_geometry.centre(all, i);
    m_topLines->set(total / 2, centres);
    m_topLines->setVisible(!all.isEmpty());
    y += m_geometry.level;

    m_canvas->teams.clear();
    m_canvas->missions.clear();
    const double pad = m_geometry.pad;
    const double head = headingHeight();
    double x = left;
    for (const Group& g : all) {
        double mx = x;
        double my = y;
        // Missions of a team start further in and lower, leaving room for the padding and the
        // label; those of no team start right at the row's corner.
        if (g.team) {
            mx += pad;
            my += pad + labelHeight() + labelSpacing;
        }
        double tallest = 0;
        for (const FleetNode& node : g.missions) {
            const double w = m_geometry.boxWidth(node);
            const int m = node.children ? int(node.children->size()) : 0;
            // From the top: padding, heading, space, lead, padding. Members add the band of lines
            // and a second row of agent boxes.
            double h = 2 * pad + head + afterHeading + m_geometry.agent.height();
            if (m > 0) h += m_geometry.level + m_geometry.agent.height();
            // Mission boxes keep their own heights; the team's box is made to fit the tallest.
            tallest = std::max(tallest, h);
            const bool focus = focused(node);
            m_canvas->missions << TeamsCanvas::MissionFrame{node.id, QRectF(mx, my, w, h), missionColor(node), focus};
            for (const Box& b : std::as_const(m_boxes)) {
                if (b.id != node.id) continue;
                const double inner = w - 2 * pad;
                b.heading->setGeometry(QRectF(mx + pad, my + pad, inner, head).toRect());
                const double ly = my + pad + head + afterHeading;
                b.lead->move(int(mx + (w - m_geometry.agent.width()) / 2), int(ly));
                if (b.lines) {
                    const double row = m_geometry.row(node);
                    // The members' row is centred in the mission box. The lines' widget has the
                    // same left edge and width, so one list of centres serves both the line ends
                    // and the members.
                    const double rx = mx + (w - row) / 2;
                    b.lines->setGeometry(QRectF(rx, ly + m_geometry.agent.height(), row, m_geometry.level).toRect());
                    b.lines->set(row / 2, m_geometry.memberCentres(m));
                    const QList<double> at = m_geometry.memberCentres(m);
                    // A centre is turned into a left edge: with rx 100, a centre of 60 and boxes
                    // 100 wide, the member stands at 100 + 60 - 50 = 110.
                    for (int j = 0; j < b.members.size(); ++j)
                        b.members.at(j)->move(int(rx + at.at(j) - m_geometry.agent.width() / 2),
                                              int(ly + m_geometry.agent.height() + m_geometry.level));
                }
            }
            mx += w + m_geometry.gap;
        }
        const double gw = m_geometry.groupWidth(g);
        // Drawn from the group's corner, not from the moved-in mx and my: padding above and below,
        // the label and its space are added to the tallest mission.
        if (g.team) m_canvas->teams << TeamsCanvas::Team{QRectF(x, y, gw, tallest + 2 * pad + labelHeight() + labelSpacing), *g.team};
        // The same widths and gap as in the sum for used, so the row stays centred. Groups of 200
        // and 300 with a gap of 20 use 520, and the second starts at left + 220.
        x += gw + m_geometry.gap;
    }
    m_canvas->update();
}

// Puts the current nodes into the existing widgets without replacing them, so it serves for
// updates that keep the shape. A box whose mission has gone is passed over.
void FleetTeams::paint()
{
    const QPalette pal = palette();
    m_top->set({FleetTexts::relay(), FleetModel::channels(), ChartLook::accent(pal), false, ChartLook::accent(pal)});
    m_top->setHelp(FleetTexts::relay());
    for (const Box& b : std::as_const(m_boxes)) {
        const FleetNode* node = missionNode(b.id);
        if (!node) continue;
        auto* heading = static_cast<Heading*>(b.heading);
        heading->title = node->title;
        heading->line = FleetTexts::kindAndNext(*node);
        heading->update();
        // A lead with satellites gets the palette's lead colour; one that works alone gets its
        // mission's.
        const bool team = node->agent.mission && node->agent.mission->satellites && !node->agent.mission->satellites->isEmpty();
        b.lead->set({FleetModel::leadName(node->agent.mission), FleetTexts::lastText(*node),
                     team ? Palette::lead() : missionColor(*node), focused(*node), team ? Palette::lead() : missionColor(*node)});
        if (!node->children) continue;
        const QStringList names = teamMemberNames(*node);
        for (int j = 0; j < node->children->size() && j < b.members.size(); ++j) {
            const FleetNode& child = node->children->at(j);
            // The outline shows the member's status, while the fill tells the members apart by
            // name. The focus flag is always false here: focus is shown on the mission's frame and
            // its lead.
            b.members.at(j)->set({child.title, FleetTexts::lastText(child), FleetNode::color(child.status), false,
                                  Palette::colorOfAgent(child.title, names)});
        }
    }
    // The focus outline lives in the frames, which follow the focus too.
    place();
}

// Pop-overs are closed with their chart, so none stays open without its anchor; showEvent() lets
// them follow the state again.
void FleetTeams::hideEvent(QHideEvent* event)
{
    FleetChart::hideEvent(event);
    m_pops->closeAll();
}

void FleetTeams::showEvent(QShowEvent* event)
{
    FleetChart::showEvent(event);
    m_pops->follow();
}
