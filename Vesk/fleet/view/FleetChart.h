#pragma once
#include "fleet/FleetNode.h"

#include <QList>
#include <QtAlgorithms>
#include <QWidget>
#include <functional>
#include <optional>

// What every layout of the fleet chart shares: the nodes it is given, the
// mission the hub shows (`focus`) and the open action. A chart is made once
// and then set anew in place each time the store publishes.
class FleetChart : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const FleetNode&)>;

    explicit FleetChart(Open open, QWidget* parent = nullptr);

    // Nothing is redone when nothing changed; widgets of nodes still there are kept.
    void setNodes(const QList<FleetNode>& nodes, const std::optional<QString>& focus);
    const QList<FleetNode>& nodes() const { return m_nodes; }
    const std::optional<QString>& focus() const { return m_focus; }
    bool focused(const FleetNode& node) const { return m_focus && *m_focus == node.agent.name; }

protected:
    // Called with the new nodes in place; `reshaped` when missions or members
    // came or went, so the chart's widgets must be made again.
    virtual void apply(bool reshaped) = 0;
    void open(const FleetNode& node) const
    {
        if (m_open) m_open(node);
    }
    // One clickable card per node in `parent`, in node order, replacing `cards`.
    template <typename Card>
    void remakeCards(QList<QWidget*>& cards, QWidget* parent)
    {
        qDeleteAll(cards);
        cards.clear();
        for (int i = 0; i < m_nodes.size(); ++i) {
            auto* card = new Card(parent);
            card->setObjectName(QStringLiteral("card"));
            card->setCursor(Qt::PointingHandCursor);
            card->clicked = [this, i] {
                if (i < m_nodes.size()) open(m_nodes.at(i));
            };
            card->show();
            cards << card;
        }
    }

private:
    static QStringList shape(const QList<FleetNode>& nodes);

    Open m_open;
    QList<FleetNode> m_nodes;
    std::optional<QString> m_focus;
    bool m_set = false;
};
