/*
 * Spreads cells over one to four columns of equal stretch; each change of the column count lays
 * the cells out again in the order they were added.
 */
#include "hub/view/HubGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

HubGrid::HubGrid(int minWidth, int spacing, QWidget* parent) : QWidget(parent), m_minWidth(minWidth), m_spacing(spacing)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(spacing);
}

void HubGrid::addCell(QWidget* cell)
{
    m_cells << cell;
    cell->setParent(this);
    // Before the first resize the count is 0, so cells start in one column.
    place(qMax(1, m_columns));
}

void HubGrid::place(int columns)
{
    m_columns = columns;
    for (QWidget* cell : m_cells) m_grid->removeWidget(cell);
    for (int c = 0; c < 4; ++c) m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    for (int i = 0; i < m_cells.size(); ++i) m_grid->addWidget(m_cells.at(i), i / columns, i % columns, Qt::AlignTop);
}

void HubGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // One spacing is added to the width because n columns have n - 1 gaps: 640 wide with least 200
    // and spacing 10 gives 650 / 210 = 3.
    const int columns = qBound(1, (event->size().width() + m_spacing) / (m_minWidth + m_spacing), 4);
    if (columns != m_columns) place(columns);
}
