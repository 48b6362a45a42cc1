#pragma once
#include <QList>
#include <QWidget>

class QGridLayout;

// A grid of adaptive columns at least `minWidth` wide, `spacing` apart, cells
// aligned to their top: as many columns as fit, refilled only when that number changes.
class HubGrid : public QWidget {
    Q_OBJECT
public:
    HubGrid(int minWidth, int spacing, QWidget* parent = nullptr);
    void addCell(QWidget* cell);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns);

    int m_minWidth;
    int m_spacing;
    int m_columns = 0;
    QList<QWidget*> m_cells;
    QGridLayout* m_grid;
};
