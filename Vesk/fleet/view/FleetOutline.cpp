/*
 * Shows the fleet as a scrolling list of rows, each mission followed by its members, which are
 * hidden until their mission is opened. apply makes the rows anew only when the shape changed and
 * otherwise refills them in the same order. A row has a one-line form and a wrapped form, and
 * heightForWidth and paintEvent must agree on which applies. Opened missions are remembered by id,
 * so they stay open when rows are remade.
 */
#include "fleet/view/FleetOutline.h"

#include "fleet/FleetTexts.h"
#include "fleet/view/ChartLook.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr double sideMargin = 10;
constexpr double disclosure = 16;  // the triangle's room
constexpr double memberIndent = 20;
constexpr double spacing = 8;
constexpr double leastSpace = 12;
constexpr double vertical = 5;

QFont titleFont(bool mission) { return ChartLook::font(ChartLook::Text::callout, mission ? QFont::Medium : QFont::Normal); }
QFont captionFont() { return ChartLook::font(ChartLook::Text::caption); }
}  // namespace

OutlineRow::OutlineRow(bool mission, QWidget* parent) : QWidget(parent), m_mission(mission)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (mission) setCursor(Qt::PointingHandCursor);
}

void OutlineRow::set(const FleetNode& node, bool focused, bool disclosable, bool open)
{
    const bool resized = node.title != m_node.title || node.sources != m_node.sources;
    m_node = node;
    m_focused = focused;
    m_disclosable = disclosable;
    m_open = open;
    if (resized) updateGeometry();
    update();
}

// 26 for a mission and 46 for a member; the triangle's room is kept even on rows without one, so
// the status dots line up.
double OutlineRow::indent() const { return sideMargin + disclosure + (m_mission ? 0 : memberIndent); }

double OutlineRow::headWidth() const
{
    // Status dot, uncut title and kind, with the gaps paintEvent leaves between them; the two must
    // be changed together.
    return 8 + spacing + QFontMetricsF(titleFont(m_mission)).horizontalAdvance(m_node.title) + spacing +
           QFontMetricsF(captionFont()).horizontalAdvance(m_node.kind);
}

double OutlineRow::wideWidth() const
{
    const QFontMetricsF fc(captionFont());
    double w = indent() + headWidth() + leastSpace;
    for (const QString& part : FleetTexts::wide(m_node, m_mission)) w += spacing + fc.horizontalAdvance(part);
    return w + sideMargin;
}

int OutlineRow::heightForWidth(int width) const
{
    const double head = QFontMetricsF(titleFont(m_mission)).height();
    if (wideWidth() <= width) return int(std::ceil(head + 2 * vertical));
    // The same text, font, width and two-line limit as in paintEvent, so the height fits the lines
    // painted there. The floor of 10 keeps the wrap width positive in a very narrow row.
    const QStringList lines = ChartLook::wrapped(FleetTexts::narrow(m_node, m_mission), captionFont(),
                                                 std::max(10.0, width - indent() - sideMargin), 2);
    // With a 17 high title and two caption lines of 14 this gives 17 + 2 + 28 + 10 = 57, against
    // 27 for the one-line form.
    return int(std::ceil(head + 2 + lines.size() * QFontMetricsF(captionFont()).height() + 2 * vertical));
}

QSize OutlineRow::sizeHint() const { return QSize(int(wideWidth()), heightForWidth(int(wideWidth()))); }

void OutlineRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    if (m_mission && m_focused) p.fillRect(rect(), ChartLook::faded(ChartLook::accent(pal), 0.18));
    const QFont tf = titleFont(m_mission), cf = captionFont();
    const QFontMetricsF ft(tf), fc(cf);
    const double headH = ft.height();
    double x = indent();
    const double y = vertical;
    if (m_disclosable)
        Symbols::paint(&p, QRectF(sideMargin, y + (headH - 10) / 2, 10, 10),
                       m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), ChartLook::secondary(pal));
    p.setPen(Qt::NoPen);
    p.setBrush(FleetNode::color(m_node.status));
    p.drawEllipse(QRectF(x, y + (headH - 8) / 2, 8, 8));
    p.setBrush(Qt::NoBrush);
    x += 8 + spacing;
    const bool wide = isWide();
    const double kindW = fc.horizontalAdvance(m_node.kind);
    // The title gives way first, cut at its end.
    double titleRoom = width() - x - spacing - kindW - sideMargin;
    // In a narrow mission row 300 wide with a kind of 60, the title gets 300 - 42 - 8 - 60 - 10 =
    // 180. The one-line form is meant for rows with room for the whole title, so there it is not
    // cut.
    if (wide) {
        titleRoom = ft.horizontalAdvance(m_node.title);
    }
    const QString title = ft.elidedText(m_node.title, Qt::ElideRight, std::max(0.0, titleRoom));
    p.setFont(tf);
    p.setPen(ChartLook::text(pal));
    p.drawText(QRectF(x, y, ft.horizontalAdvance(title) + 1, headH), Qt::AlignLeft | Qt::AlignVCenter, title);
    x += ft.horizontalAdvance(title) + spacing;
    p.setFont(cf);
    p.setPen(ChartLook::secondary(pal));
    p.drawText(QRectF(x, y, kindW + 1, headH), Qt::AlignLeft | Qt::AlignVCenter, m_node.kind);
    if (wide) {
        // From the right edge back: next, last, then the sources.
        const QStringList parts = FleetTexts::wide(m_node, m_mission);
        double right = width() - sideMargin;
        // right is the edge still free: each text ends there, then it moves left by the text's
        // width and a gap.
        for (int i = int(parts.size()) - 1; i >= 0; --i) {
            const double w = fc.horizontalAdvance(parts.at(i));
            p.setPen(i == 0 ? ChartLook::tertiary(pal) : ChartLook::secondary(pal));
            p.drawText(QRectF(right - w, y, w + 1, headH), Qt::AlignLeft | Qt::AlignVCenter, parts.at(i));
            right -= w + spacing;
        }
        return;
    }
    p.setPen(ChartLook::secondary(pal));
    double ly = y + headH + 2;
    const double room = std::max(10.0, width() - indent() - sideMargin);
    for (const QString& line : ChartLook::wrapped(FleetTexts::narrow(m_node, m_mission), cf, room, 2)) {
        p.drawText(QRectF(indent(), ly, room, fc.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        ly += fc.height();
    }
}

// Accepted so that this row, not a parent, receives the release on which the click depends.
void OutlineRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void OutlineRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // On a row with a triangle, a release left of 26 toggles it; further right, or without a
    // triangle, it counts as a click.
    if (m_disclosable && event->position().x() < sideMargin + disclosure) {
        Q_EMIT toggled();
        return;
    }
    Q_EMIT clicked();
}

FleetOutline::FleetOutline(Open open, QWidget* parent) : FleetChart(std::move(open), parent)
{
    setObjectName(QStringLiteral("fleetOutline"));
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAccessibleName(QStringLiteral("Fleet outline"));  // the keyboard scrolls the rows through it
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("outlineList"));
    m_layout = new QVBoxLayout(m_list);
    m_layout->setContentsMargins(0, 6, 0, 6);
    m_layout->setSpacing(0);
    // The stretch stays last, since apply inserts the rows by index before it, and it holds a
    // short list at the top.
    m_layout->addStretch(1);
    m_scroll->setWidget(m_list);
    // The pane's background shows through: the scroll area fills what it is given,
    // and a "no background" child is left unpainted (black) on an X server.
    m_list->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_scroll);
}

OutlineRow* FleetOutline::row(const QString& id) const
{
    for (OutlineRow* r : m_rows)
        if (r->node().id == id) return r;
    return nullptr;
}

void FleetOutline::setOpen(const QString& mission, bool open)
{
    // This m_open is the set of opened mission ids, not the base class's private open action of
    // the same name.
    if (open) m_open.insert(mission);
    else m_open.remove(mission);
    // false keeps the rows: this is called from a row's toggled signal, and a remake would delete
    // the row that is still sending it.
    apply(false);
}

void FleetOutline::apply(bool reshaped)
{
    if (reshaped) {
        qDeleteAll(m_rows);
        m_rows.clear();
        int at = 0;
        // Member rows are made even for closed missions. A mission with two members and then one
        // without give rows 0, 1, 2 and 3, and the loop further down relies on that order.
        for (const FleetNode& node : nodes()) {
            auto* r = new OutlineRow(true, m_list);
            r->setObjectName(QStringLiteral("mission"));
            const QString id = node.id;
            connect(r, &OutlineRow::clicked, this, [this, r] { open(r->node()); });
            connect(r, &OutlineRow::toggled, this, [this, id] { setOpen(id, !isOpen(id)); });
            m_layout->insertWidget(at++, r);
            m_rows << r;
            if (!node.children) continue;
            for (int j = 0; j < node.children->size(); ++j) {
                auto* m = new OutlineRow(false, m_list);
                m->setObjectName(QStringLiteral("member"));
                m_layout->insertWidget(at++, m);
                m_rows << m;
            }
        }
    }
    int i = 0;
    for (const FleetNode& node : nodes()) {
        if (i >= m_rows.size()) break;
        const bool openNow = m_open.contains(node.id);
        // An empty member list still gets a triangle; only a missing one does not.
        m_rows.at(i++)->set(node, focused(node), node.children.has_value(), openNow);
        if (!node.children) continue;
        for (const FleetNode& child : *node.children) {
            if (i >= m_rows.size()) break;
            OutlineRow* m = m_rows.at(i++);
            m->set(child, false, false, false);
            m->setVisible(openNow);
        }
    }
}
