/*
 * Arranges equally sized tiles in as many columns as the width allows, centring each row by
 * itself. heightForWidth and place share columns(), so the height asked for matches the rows laid
 * out.
 */
#include "history/view/ThumbGrid.h"

ThumbGrid::ThumbGrid(QSize tile, QWidget* parent) : QWidget(parent), m_tile(tile)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ThumbGrid::add(QWidget* tile)
{
    tile->setParent(this);
    m_tiles << tile;
    place();
    updateGeometry();
}

int ThumbGrid::columns(int width) const
{
    // The last column needs no gap after it, hence the added one: tiles of 100 with a gap of 10
    // fit three times into 320, as 330 / 110. The minimum of one keeps callers from dividing by
    // zero.
    return qMax(1, (width + kGap) / (m_tile.width() + kGap));
}

int ThumbGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty()) return 0;
    // Rounds up: seven tiles in three columns make (7 + 2) / 3 = 3 rows.
    const int rows = int((m_tiles.size() + columns(width) - 1) / columns(width));
    return rows * m_tile.height() + (rows - 1) * kGap;
}

QSize ThumbGrid::sizeHint() const { return {m_tile.width() * 2 + kGap, heightForWidth(m_tile.width() * 2 + kGap)}; }
QSize ThumbGrid::minimumSizeHint() const { return {m_tile.width(), m_tiles.isEmpty() ? 0 : m_tile.height()}; }

void ThumbGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ThumbGrid::place()
{
    const int cols = columns(width());
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / cols, col = i % cols;
        // With seven tiles in three columns the last row holds 7 - 2 * 3 = 1.
        const int inRow = int(qMin<qsizetype>(cols, m_tiles.size() - qsizetype(row) * cols));
        const int rowWidth = inRow * m_tile.width() + (inRow - 1) * kGap;
        // A row wider than the grid starts at the left edge.
        const int left = qMax(0, (width() - rowWidth) / 2);
        m_tiles[i]->setGeometry(left + col * (m_tile.width() + kGap), row * (m_tile.height() + kGap), m_tile.width(), m_tile.height());
    }
}
