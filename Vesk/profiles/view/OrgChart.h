#pragma once
#include "profiles/OrgLayout.h"
#include "profiles/OrgNode.h"

#include <QList>
#include <QWidget>

class PeopleBox;
class TeamChatState;

// Who answers to whom: the chain of boxes top to bottom and the team under its
// last box, joined by thin connectors. A pure view: the caller builds the nodes.
// Its height follows its width (the boxes' texts may take a second line).
class OrgChart : public QWidget {
    Q_OBJECT
public:
    OrgChart(TeamChatState& state, qreal level = OrgLayout::paneLevel, QWidget* parent = nullptr);

    // Boxes already made are kept and given their new nodes.
    void setNodes(const QList<OrgNode>& chain, const QList<OrgNode>& team);
    const QList<OrgNode>& chain() const { return m_chain; }
    const QList<OrgNode>& team() const { return m_team; }
    qreal level() const { return m_level; }

    // The layout at a width, measured with this widget's font.
    OrgLayout::Chart chartAt(qreal width) const;
    // The boxes in the layout's order.
    QList<PeopleBox*> boxes() const { return m_boxes.mid(0, m_chain.size() + m_team.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    TeamChatState& m_state;
    qreal m_level;
    QList<OrgNode> m_chain;
    QList<OrgNode> m_team;
    QList<PeopleBox*> m_boxes;
    OrgLayout::Chart m_chart;
};
