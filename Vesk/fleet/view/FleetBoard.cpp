/*
 * Draws the fleet as a scrolling grid of hand-painted cards. setNodes in the base class calls
 * apply, which remakes the cards only when the shape changed, copies the current node into each,
 * and ends in place; a resize runs place too. Card i stands for node i, and a click goes back
 * through that index to the open action. The scroll area does not size the grid, so place must set
 * both the cards' geometry and the grid's size.
 */
#include "fleet/view/FleetBoard.h"

#include "app/Palette.h"
#include "fleet/FleetTexts.h"
#include "fleet/view/ChartLook.h"
#include "ui/IconTile.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Paints its own copy of a node from the top down, with y as the running position, while the
// footer is tied to the bottom edge.
class Card : public QWidget {
public:
    FleetNode node;
    bool focus = false;
    std::function<void()> clicked;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPalette pal = palette();
        QPainterPath shape;
        // The inset is half the 2.5 wide focus pen, so the outline is not cut at the widget's
        // edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 12, 12);
        p.fillPath(shape, Palette::fill(Palette::tone(pal)));
        if (focus) {
            p.setPen(QPen(ChartLook::accent(pal), 2.5));
            p.drawPath(shape);
        }
        const QRectF in = QRectF(rect()).adjusted(12, 12, -12, -12);
        double y = in.top();
        // Tile, title and status dot.
        const QColor colour = Palette::colorOfKind(node.agent.mission ? node.agent.mission->kind : std::nullopt);
        IconTile::paintTile(&p, QRectF(in.left(), y, 24, 24), node.agent.icon, colour);
        const QFont headline = ChartLook::font(ChartLook::Text::headline);
        const QFontMetricsF fh(headline);
        p.setFont(headline);
        p.setPen(ChartLook::text(pal));
        // Leaves 30 on the left for the 24 wide tile and a gap, and 15 on the right for the 9 wide
        // dot and a gap; a 220 wide card gives the title 151.
        const QRectF titleBox(in.left() + 30, y, in.width() - 30 - 15, 24);
        p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, fh.elidedText(node.title, Qt::ElideRight, titleBox.width()));
        p.setPen(Qt::NoPen);
        p.setBrush(FleetNode::color(node.status));
        p.drawEllipse(QRectF(in.right() - 9, y + 7.5, 9, 9));
        p.setBrush(Qt::NoBrush);
        y += 24 + 6;
        const QFont caption = ChartLook::font(ChartLook::Text::caption);
        const QFontMetricsF fc(caption);
        p.setFont(caption);
        p.setPen(ChartLook::secondary(pal));
        p.drawText(QRectF(in.left(), y, in.width(), fc.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fc.elidedText(FleetTexts::kindAndSchedule(node), Qt::ElideRight, in.width()));
        y += fc.height() + 6;
        p.setPen(ChartLook::tertiary(pal));
        const QStringList sources = ChartLook::wrapped(node.sources, caption, in.width(), 2);
        for (const QString& line : sources) {
            p.drawText(QRectF(in.left(), y, in.width(), fc.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fc.height();
        }
        y += 6;
        const QFont small = ChartLook::font(ChartLook::Text::small);
        const QFontMetricsF fs(small);
        p.setFont(small);
        const double bottom = in.bottom() - fs.height();
        // The member chips give way first: when the lines above leave too little room over the
        // footer, the whole row is left out.
        if (node.children && y + fs.height() + 4 <= bottom) {
            QStringList names;
            for (const FleetNode& c : *node.children) names << c.title;
            double x = in.left();
            for (const FleetNode& c : *node.children) {
                const double w = fs.horizontalAdvance(c.title) + 12;
                // Stops at the first chip that would cross the right edge, even if a later,
                // shorter one would fit.
                if (x + w > in.right()) break;
                const QRectF chip(x, y, w, fs.height() + 4);
                QPainterPath capsule;
                capsule.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
                p.fillPath(capsule, ChartLook::faded(Palette::colorOfAgent(c.title, names, Palette::tone(pal)), 0.2));
                p.setPen(ChartLook::text(pal));
                p.drawText(chip, Qt::AlignCenter, c.title);
                x += w + 4;
            }
        }
        p.setPen(ChartLook::secondary(pal));
        const QRectF foot(in.left(), bottom, in.width(), fs.height());
        p.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, FleetTexts::lastText(node));
        p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, FleetTexts::cardNext(node));
    }
    // A plain QWidget ignores the press and passes it to its parent, which would then get the
    // release too; accepting it brings the release here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
    }
};

}  // namespace

FleetBoard::FleetBoard(Open open, QWidget* parent) : FleetChart(std::move(open), parent)
{
    setObjectName(QStringLiteral("fleetBoard"));
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAccessibleName(QStringLiteral("Fleet board"));  // the keyboard scrolls the cards through it
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("boardGrid"));
    m_scroll->setWidget(m_grid);
    // The pane's background shows through: the scroll area fills what it is given,
    // and a "no background" child is left unpainted (black) on an X server.
    m_grid->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_scroll);
}

int FleetBoard::columns(int width)
{
    const int room = width - 2 * margin;
    // n cards need n * narrowest + (n - 1) * spacing, so one extra spacing is added before
    // dividing. A width of 700 leaves 672, and 684 / 232 gives 2 columns; a width too small for
    // one card still gives 1.
    return std::max(1, (room + spacing) / (narrowest + spacing));
}

double FleetBoard::cardWidth(int width)
{
    const int n = columns(width);
    // For 700 and two columns this is (700 - 28 - 12) / 2 = 330. It does not go below 220, so a
    // very narrow view cuts the card.
    return std::max<double>(narrowest, (width - 2 * margin - (n - 1) * spacing) / double(n));
}

void FleetBoard::apply(bool reshaped)
{
    if (reshaped) remakeCards<Card>(m_cards, m_grid);
    for (int i = 0; i < nodes().size() && i < m_cards.size(); ++i) {
        // The cast holds because m_cards is filled only by remakeCards<Card>.
        auto* card = static_cast<Card*>(m_cards.at(i));
        card->node = nodes().at(i);
        card->focus = focused(card->node);
        card->setToolTip(card->node.title);
        card->update();
    }
    place();
}

void FleetBoard::resizeEvent(QResizeEvent* event)
{
    FleetChart::resizeEvent(event);
    place();
}

void FleetBoard::place()
{
    const int width = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : this->width();
    const int n = columns(width);
    const double w = cardWidth(width);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / n, col = i % n;
        m_cards.at(i)->setGeometry(QRectF(margin + col * (w + spacing), margin + row * (cardHeight + spacing), w, cardHeight).toRect());
    }
    const int rows = (int(m_cards.size()) + n - 1) / n;
    // Five cards in two columns make three rows: 28 + 390 + 24 = 442 high. The max leaves an empty
    // board with just its margins.
    m_grid->resize(width, 2 * margin + rows * cardHeight + std::max(rows - 1, 0) * spacing);
}
