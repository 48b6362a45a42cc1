#pragma once
#include "fleet/view/FleetChart.h"

#include <QSet>

class OutlineRow;
class QScrollArea;
class QVBoxLayout;

// The "Outline" layout: a list of the missions, each opening onto its members.
// A row says everything on one line when that fits its width, else on two.
class FleetOutline : public FleetChart {
    Q_OBJECT
public:
    explicit FleetOutline(Open open, QWidget* parent = nullptr);

    QList<OutlineRow*> rows() const { return m_rows; }
    OutlineRow* row(const QString& id) const;
    void setOpen(const QString& mission, bool open);
    bool isOpen(const QString& mission) const { return m_open.contains(mission); }

protected:
    void apply(bool reshaped) override;

private:
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_layout;
    QList<OutlineRow*> m_rows;
    QSet<QString> m_open;
};

// One row of the outline: a mission, or one of its members.
class OutlineRow : public QWidget {
    Q_OBJECT
public:
    OutlineRow(bool mission, QWidget* parent = nullptr);

    void set(const FleetNode& node, bool focused, bool disclosable, bool open);
    const FleetNode& node() const { return m_node; }
    bool isMission() const { return m_mission; }
    bool focused() const { return m_focused; }
    // The one-line form's natural width, and whether this width shows it.
    double wideWidth() const;
    bool isWide() const { return wideWidth() <= width(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();
    void toggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double indent() const;
    double headWidth() const;

    bool m_mission;
    FleetNode m_node;
    bool m_focused = false;
    bool m_disclosable = false;
    bool m_open = false;
};
