/*
 * Draws the missions as a ring in a fixed space of room's size, which Zoomable then shows at some
 * zoom. The canvas paints the lines, member dots and names, while the centre plate and the mission
 * cards are child widgets lying over it. apply() hands the same nodes to the canvas and to the
 * cards. Both sides ask RadialGeometry for point i of the same count in the same room, which is
 * what makes each spoke end under its card; a change to one side needs the same change on the
 * other.
 */
#include "fleet/view/FleetRadial.h"

#include "app/Mirel.h"
#include "fleet/FleetModel.h"
#include "fleet/FleetTexts.h"
#include "fleet/RadialGeometry.h"
#include "fleet/ZoomScale.h"
#include "fleet/view/ChartLook.h"
#include "fleet/view/Zoomable.h"
#include "platform/Defaults.h"
#include "ui/AssistantName.h"
#include "ui/IconTile.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A rounded plate on the regular material, outlined when `outline` is set.
void plate(QPainter& p, const QRectF& r, double radius, const QPalette& pal, double outline)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset is half of the widest outline used here: a pen 3 wide reaches 1.5 past the path,
    // so the stroke stays inside the widget instead of being cut at its edge.
    shape.addRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    p.fillPath(shape, ChartLook::material(pal));
    if (outline > 0) {
        p.setPen(QPen(ChartLook::accent(pal), outline));
        p.drawPath(shape);
    }
}

class Plate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        plate(p, rect(), 10, palette(), 0);
    }
};

// One mission on the ring: its status dot and title over its kind and next run.
class RadialCard : public QWidget {
public:
    FleetNode node;
    bool focus = false;
    // May be empty; the release handler checks before calling it.
    std::function<void()> clicked;

    using QWidget::QWidget;

    // The wider of the two lines decides, up to 220, plus 8 of margin on each side and 2 to spare
    // against rounding. A title 100 wide with its dot (8) and gap (5) makes 113, so the card is
    // 131 wide. A title 300 wide makes 313, is held to 220 and gives 238; painting then cuts it to
    // 238 - 16 - 13 = 209.
    QSize sizeHint() const override
    {
        const QFontMetricsF t(ChartLook::font(ChartLook::Text::callout, QFont::Medium));
        const QFontMetricsF s(ChartLook::font(ChartLook::Text::caption2));
        const double w = std::max(8 + 5 + t.horizontalAdvance(node.title), s.horizontalAdvance(FleetTexts::kindAndNext(node)));
        return QSizeF(std::min(w, 220.0) + 16 + 2, t.height() + 2 + s.height() + 16).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        plate(p, rect(), 8, palette(), focus ? 3 : 0);
        const QFont tf = ChartLook::font(ChartLook::Text::callout, QFont::Medium);
        const QFont sf = ChartLook::font(ChartLook::Text::caption2);
        const QFontMetricsF t(tf), s(sf);
        const double inner = width() - 16;
        const QString title = t.elidedText(node.title, Qt::ElideRight, inner - 13);
        const double tw = 8 + 5 + t.horizontalAdvance(title);
        // Dot, gap and title are centred as one group. In a card 131 wide a title of 100 gives tw
        // = 113 and x = 9, so the text starts at 22.
        const double x = (width() - tw) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(FleetNode::color(node.status));
        p.drawEllipse(QRectF(x, 8 + (t.height() - 8) / 2, 8, 8));
        p.setPen(ChartLook::text(palette()));
        p.setFont(tf);
        p.drawText(QRectF(x + 13, 8, tw, t.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setPen(ChartLook::secondary(palette()));
        ChartLook::drawCentred(p, {s.elidedText(FleetTexts::kindAndNext(node), Qt::ElideRight, inner)}, sf,
                               QRectF(8, 8 + t.height() + 2, inner, s.height()));
    }
    // Accepting the press makes this card receive the release. An ignored press would pass to the
    // canvas below, and the click would be lost.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // Counts as a click only when the left button comes up inside the card, so dragging off it
    // before letting go cancels.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
    }
};

}  // namespace

// The spokes, the members' lines, dots and names, behind everything.
class RadialCanvas : public QWidget {
public:
    // Set by apply(), which must also call update(), as assigning a plain field repaints nothing.
    QList<FleetNode> nodes;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF room = FleetRadial::room;
        const QPointF c = RadialGeometry::centre(room);
        const QColor secondary = ChartLook::secondary(palette());
        const QFont name = ChartLook::font(ChartLook::Text::caption2);
        const QFontMetricsF fm(name);
        p.setFont(name);
        for (int i = 0; i < nodes.size(); ++i) {
            const FleetNode& node = nodes.at(i);
            const QPointF at = RadialGeometry::point(i, int(nodes.size()), room);
            p.setPen(QPen(ChartLook::faded(secondary, 0.5), 1));
            // Runs from centre to centre. Both ends lie under the plate and the card, as child
            // widgets are painted after their parent.
            p.drawLine(c, at);
            // A node without a member list gets its spoke and no fan; with an empty list the loop
            // below simply does not run.
            if (!node.children) continue;
            const int k = int(node.children->size());
            for (int j = 0; j < k; ++j) {
                const FleetNode& child = node.children->at(j);
                const QPointF end = RadialGeometry::memberEnd(at, j, k, room);
                p.setPen(QPen(ChartLook::faded(secondary, 0.4), 1));
                p.drawLine(at, end);
                p.setPen(Qt::NoPen);
                p.setBrush(FleetNode::color(child.status));
                p.drawEllipse(end, 5, 5);
                p.setBrush(Qt::NoBrush);
                p.setPen(ChartLook::text(palette()));
                const double w = fm.horizontalAdvance(child.title) + 2;
                // The name is centred 12 below the dot's centre. With the dot at (100, 200), a
                // text 40 wide and a line height of 12, the box is 42 wide and starts at (79,
                // 206), just under the dot, whose radius of 5 ends at 205.
                p.drawText(QRectF(end.x() - w / 2, end.y() + 12 - fm.height() / 2, w, fm.height()), Qt::AlignCenter, child.title);
            }
        }
    }
};

// Builds the fixed parts only. The cards, and the places of cards and plate, wait for apply(), as
// they depend on the nodes and on text widths.
FleetRadial::FleetRadial(Open open, QWidget* parent) : FleetChart(std::move(open), parent)
{
    setObjectName(QStringLiteral("fleetRadial"));
    m_canvas = new RadialCanvas;
    m_canvas->setObjectName(QStringLiteral("radialChart"));
    m_canvas->setAttribute(Qt::WA_TranslucentBackground);
    m_plate = new Plate(m_canvas);
    m_plate->setObjectName(QStringLiteral("assistant"));
    auto* v = new QVBoxLayout(m_plate);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(2);
    const Mirel::Look look = Mirel::looks().value(Mirel::lookIndex());
    v->addWidget(new IconTile(look.symbol, look.color(), 26), 0, Qt::AlignHCenter);
    v->addWidget(new AssistantName(QStringLiteral(" · chief of staff"), ChartLook::font(ChartLook::Text::caption)), 0, Qt::AlignHCenter);
    auto* channels = new QLabel(FleetModel::channels());
    // apply() finds the label by this name to renew its text, so the two strings must stay equal.
    channels->setObjectName(QStringLiteral("channels"));
    channels->setFont(ChartLook::font(ChartLook::Text::caption2));
    QPalette pal = channels->palette();
    pal.setColor(QPalette::WindowText, ChartLook::secondary(pal));
    channels->setPalette(pal);
    v->addWidget(channels, 0, Qt::AlignHCenter);
    m_zoom = new Zoomable(room, Defaults::shared(), ZoomScale::radialKey, m_canvas, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_zoom);
}

QWidget* FleetRadial::chart() const { return m_canvas; }

// Relies on card i belonging to node i, the order apply() keeps. Both lengths are checked, and an
// unknown mission gives null.
QWidget* FleetRadial::card(const QString& mission) const
{
    for (int i = 0; i < nodes().size() && i < m_cards.size(); ++i)
        if (nodes().at(i).id == mission) return m_cards.at(i);
    return nullptr;
}

void FleetRadial::apply(bool reshaped)
{
    // Comes first, as the loop below fills these cards by index. Making them as RadialCard here is
    // also what the static_cast there depends on.
    if (reshaped) remakeCards<RadialCard>(m_cards, m_canvas);
    m_canvas->nodes = nodes();
    // Where the assistant can be reached changes with the bridges' switches.
    if (auto* channels = m_plate->findChild<QLabel*>(QStringLiteral("channels"))) channels->setText(FleetModel::channels());
    // The channels text may have changed the plate's width, so it is sized again before being
    // centred.
    m_plate->adjustSize();
    const QPointF c = RadialGeometry::centre(room);
    m_plate->move((c - QPointF(m_plate->width(), m_plate->height()) / 2).toPoint());
    for (int i = 0; i < nodes().size() && i < m_cards.size(); ++i) {
        auto* card = static_cast<RadialCard*>(m_cards.at(i));
        card->node = nodes().at(i);
        card->focus = focused(card->node);
        // The size comes from the node's texts, so the node is set before this, and the move after
        // it needs the new size. A card of 130 × 40 for the point (600, 200) goes to (535, 180).
        card->resize(card->sizeHint());
        const QPointF at = RadialGeometry::point(i, int(nodes().size()), room);
        card->move((at - QPointF(card->width(), card->height()) / 2).toPoint());
        // Going through the cards in order leaves a later card above an earlier one where they
        // overlap, and the cards above the plate.
        card->raise();
        // A card whose size did not change gets no repaint from resize(), yet its status colour or
        // focus may differ.
        card->update();
    }
    m_canvas->update();
}
