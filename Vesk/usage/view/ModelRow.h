#pragma once
#include "usage/ActivityModels.h"

#include <QList>
#include <QWidget>

class QLabel;

// One row of the models table: name, In, Out, Share and Claude's count; the
// header row uses the same cells. A tap on a row is reported, never acted on.
class ModelRow : public QWidget {
    Q_OBJECT
public:
    // The header row when `header` is set.
    explicit ModelRow(bool header, QWidget* parent = nullptr);
    void set(const ActivityModels::Row& row);
    const ActivityModels::Row& row() const { return m_row; }
    QString cell(int column) const;

signals:
    void tapped(const ActivityModels::Row& row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void colourCells();
    bool m_header;
    ActivityModels::Row m_row;
    QList<QLabel*> m_cells;
};
