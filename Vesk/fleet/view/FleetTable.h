#pragma once
#include "fleet/view/FleetChart.h"

#include <QAbstractTableModel>

class QTableView;

// The rows of the "Table" layout: one per mission, no members, no sorting.
class FleetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    static const QStringList& titles();  // "Mission", "Kind", "Sources", …
    static int width(int column);         // 0 for a column that takes the room left

    void set(const QList<FleetNode>& nodes, const std::optional<QString>& focus);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<FleetNode> m_nodes;
    std::optional<QString> m_focus;
};

// The "Table" layout: a table of the missions with seven columns, the shown
// mission's title in bold; a click on a title opens that mission.
class FleetTable : public FleetChart {
    Q_OBJECT
public:
    explicit FleetTable(Open open, QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    FleetTableModel* model() const { return m_model; }

protected:
    void apply(bool reshaped) override;

private:
    QTableView* m_table;
    FleetTableModel* m_model;
};
