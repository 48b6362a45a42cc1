/*
 * Shows a chain and a team of nodes as PeopleBox children and draws the connector lines itself.
 * OrgLayout computes the rectangles and lines for a width; place stores that chart and moves the
 * boxes, and paintEvent draws from the stored copy. New nodes, a resize or a font change therefore
 * have to go through place.
 */
#include "profiles/view/OrgChart.h"

#include "profiles/view/PeopleBox.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr int naturalWidth = 308;  // the profile pane's card
}

OrgChart::OrgChart(TeamChatState& state, qreal level, QWidget* parent) : QWidget(parent), m_state(state), m_level(level)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void OrgChart::setNodes(const QList<OrgNode>& chain, const QList<OrgNode>& team)
{
    if (chain == m_chain && team == m_team) return;
    m_chain = chain;
    m_team = team;
    // The pool of boxes grows but does not shrink. Going from five nodes to three hides the last
    // two boxes, which are used again later.
    const qsizetype count = chain.size() + team.size();
    while (m_boxes.size() < count) m_boxes << new PeopleBox(m_state, this);
    for (qsizetype i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setVisible(i < count);
    updateGeometry();
    place();
}

OrgLayout::Chart OrgChart::chartAt(qreal width) const
{
    const QFont base = font();
    return OrgLayout::layout(m_chain, m_team, width, m_level, [&base](const OrgNode& node, qreal w, bool strong) {
        return PeopleBox::heightFor(node, w, strong, base);
    });
}

int OrgChart::heightForWidth(int width) const
{
    // Rounded up so that a height of 100.2 gets 101 pixels and the last box is not cut.
    return int(std::ceil(chartAt(width).height));
}

QSize OrgChart::sizeHint() const
{
    return {naturalWidth, heightForWidth(naturalWidth)};
}

void OrgChart::place()
{
    m_chart = chartAt(width());
    for (qsizetype i = 0; i < m_chart.boxes.size(); ++i) {
        const OrgLayout::Box& box = m_chart.boxes[i];
        m_boxes[i]->setBox(box.node, box.tint, box.strong);
        m_boxes[i]->setGeometry(box.rect.toAlignedRect());
    }
    update();
}

void OrgChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void OrgChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes the text heights, so the parent layout must ask again. place runs
        // too, as no resize follows if the size stays the same.
        updateGeometry();
        place();
    }
}

void OrgChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(OrgLayout::line(Palette::tone(palette())), 1));
    for (const OrgLayout::Connector& c : m_chart.connectors)
        for (const QLineF& l : c.lines) p.drawLine(l);
}
