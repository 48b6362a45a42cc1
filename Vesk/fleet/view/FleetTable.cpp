/*
 * Shows the missions as rows of a table view through a small model. apply() copies the chart's
 * nodes and focus into the model, whose rows keep the order of nodes(), so a clicked row number
 * leads straight back to its node. The view only displays: sorting, selection and editing are off,
 * and sorting in the view would break that match between row and node.
 */
#include "fleet/view/FleetTable.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <QFontMetrics>
#include <QStyle>

namespace {
// The order is shared by titles(), the widths array and the literal 7 and 6 used as column count
// and last column; a new column has to be added to all of them.
enum Column { mission, kind, sources, schedule, last, next, status };

QPixmap dot(const QColor& colour)
{
    // 16 pixels at a ratio of 2 make 8 points, and the painter works in points, so the 8 × 8
    // circle fills the pixmap.
    QPixmap pixmap(16, 16);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}
}  // namespace

const QStringList& FleetTableModel::titles()
{
    static const QStringList names{QStringLiteral("Mission"), QStringLiteral("Kind"), QStringLiteral("Sources"),
                                   QStringLiteral("Schedule"), QStringLiteral("Last"), QStringLiteral("Next"),
                                   QStringLiteral("Status")};
    return names;
}

// 0 means that the column stretches, as for the title and the sources; a column out of range gives
// 0 too.
int FleetTableModel::width(int column)
{
    static const int widths[] = {0, 60, 0, 130, 110, 110, 70};
    return column >= 0 && column < 7 ? widths[column] : 0;
}

// Only the number of rows decides between a reset and a change in place. A reset makes the view
// drop its current cell, so equal counts avoid it, even when the missions themselves differ: each
// cell is then simply read again.
void FleetTableModel::set(const QList<FleetNode>& nodes, const std::optional<QString>& focus)
{
    if (nodes.size() != m_nodes.size()) {
        beginResetModel();
        m_nodes = nodes;
        m_focus = focus;
        endResetModel();
        return;
    }
    // The same rows: their cells change in place.
    m_nodes = nodes;
    m_focus = focus;
    // An empty table has no valid last index to report, hence the check.
    if (!m_nodes.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(int(m_nodes.size()) - 1, 6));
}

// A valid parent is a cell, and cells have no children in a flat table.
int FleetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_nodes.size()); }
int FleetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant FleetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_nodes.size()) return {};
    const FleetNode& n = m_nodes.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case mission: return n.title;
        case kind: return n.kind;
        case sources: return n.sources;
        case schedule: return n.schedule;
        case last: return n.lastLabel();
        case next: return n.nextLabel();
        case status: return n.status;
        }
    }
    if (role == Qt::DecorationRole && index.column() == mission) return dot(FleetNode::color(n.status));
    if (role == Qt::FontRole && index.column() == mission) {
        QFont f;
        // The focus is compared with the agent's name, not with the title on show. Without a focus
        // no row is bold.
        f.setBold(m_focus && *m_focus == n.agent.name);
        return f;
    }
    if (role == Qt::ToolTipRole && index.column() == sources) return n.sources;
    return {};
}

QVariant FleetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return titles().value(section);
    return {};
}

FleetTable::FleetTable(Open open, QWidget* parent) : FleetChart(std::move(open), parent)
{
    setObjectName(QStringLiteral("fleetTable"));
    m_model = new FleetTableModel(this);
    m_table = new QTableView;
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setSortingEnabled(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    // A stop of Tab's: the arrow keys move along the cells and each is read; Return on
    // a row opens its mission as a click on its title does.
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName(QStringLiteral("Missions"));
    QHeaderView* header = m_table->horizontalHeader();
    for (int c = 0; c < 7; ++c) {
        if (const int w = FleetTableModel::width(c)) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(c, w);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Only the title column answers a click. Plain `open` would name the constructor's
        // parameter, which has been moved from; this->open is the chart's own method.
        if (index.column() == mission && index.row() < nodes().size()) this->open(nodes().at(index.row()));
    });
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (index.row() < nodes().size()) this->open(nodes().at(index.row()));
    });
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_table);
}

// The reshaped flag is not needed, as the model compares the row counts itself.
void FleetTable::apply(bool)
{
    m_model->set(nodes(), focus());
    // A schedule is read whole: its column grows past its usual width for a long one,
    // taking from the stretching columns, never cutting it with room to spare.
    const QFontMetrics metrics(m_table->font());
    const int padding = 2 * m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 12;
    // Starts from the usual width each time, so the column shrinks back once a long schedule is
    // gone. With a style margin of 3 the padding is 18: a text of 100 needs 118 and leaves the
    // column at 130, while one of 150 widens it to 168.
    int wanted = FleetTableModel::width(schedule);
    for (const FleetNode& n : nodes()) wanted = std::max(wanted, metrics.horizontalAdvance(n.schedule) + padding);
    m_table->horizontalHeader()->resizeSection(schedule, wanted);
}
