#pragma once
#include <QWidget>

class MissionFormModel;
class QGridLayout;
class QHBoxLayout;
class QAbstractButton;

// "Start from": the template tabs and the tiles of the chosen tab. A tile
// starts the mission over from its template; a tab only changes the grid.
class TemplateGallery : public QWidget {
    Q_OBJECT
public:
    explicit TemplateGallery(MissionFormModel& model, QWidget* parent = nullptr);

    static constexpr int minColumn = 170;
    static constexpr int spacing = 8;
    // The grid's columns for a width: as many as fit at least `minColumn` wide.
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void fill();
    void place();

    MissionFormModel& m_model;
    QHBoxLayout* m_tabs;
    QGridLayout* m_grid;
    QString m_shownTab;
    QList<QAbstractButton*> m_tiles;
    int m_columns = 0;
};
