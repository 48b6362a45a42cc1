/*
 * Computes the geometry of an org chart in one pass from top to bottom. A running y carries the
 * position through the chain, the connectors and the team, and its final value gives the height.
 * The team becomes a row or a railed list depending on its size, and both branches take box
 * heights from the same helper.
 */
#include "profiles/OrgLayout.h"

#include "app/Mirel.h"

#include <algorithm>

namespace OrgLayout {

QColor color(Tint tint, Palette::Tone tone)
{
    switch (tint) {
    case Tint::lead: return Palette::lead(tone);
    case Tint::secondary: return Palette::secondary(tone);
    case Tint::mirel: return Mirel::look().color(tone);
    case Tint::member: break;
    }
    return Palette::member(tone);
}

QColor line(Palette::Tone tone)
{
    QColor c = Palette::secondary(tone);
    // Scales the alpha the colour already has, so one at 0.5 ends at 0.3.
    c.setAlphaF(c.alphaF() * 0.6f);
    return c;
}

QList<qreal> columns(qsizetype n)
{
    QList<qreal> out;
    // Two columns give 0.25 and 0.75; zero gives an empty list, with no division made.
    for (qsizetype k = 0; k < n; ++k) out << (qreal(k) + 0.5) / qreal(n);
    return out;
}

QString help(const OrgNode& node)
{
    if (node.open) return QStringLiteral("Open ") + node.name;
    return node.name + QStringLiteral(", ") + node.role;
}

namespace {

Connector elbows(const QRectF& rect, const Elbows& e)
{
    Connector c{rect, e.lines(rect.size())};
    // Elbows draws from its own origin, while a Connector holds strokes in the chart's
    // coordinates.
    for (QLineF& l : c.lines) l.translate(rect.topLeft());
    return c;
}

}  // namespace

Chart layout(const QList<OrgNode>& chain, const QList<OrgNode>& team, qreal width, qreal level, const Measure& measure)
{
    const auto heightOf = [&](const OrgNode& node, qreal w, bool strong) {
        // An empty measure is a valid argument and means the least height; a measured height below
        // that is raised to it.
        return std::max(boxHeight, measure ? measure(node, w, strong) : boxHeight);
    };
    const qreal left = padSide;
    // A width under 24 would turn negative after the padding, so it is held at zero.
    const qreal inner = std::max<qreal>(0, width - 2 * padSide);
    const qreal middle = left + inner / 2;
    Chart chart;
    qreal y = padTop;

    for (qsizetype i = 0; i < chain.size(); ++i) {
        if (i >= 1) {
            const qreal w = std::min(chainWidth, inner);
            chart.connectors << elbows(QRectF(middle - w / 2, y, w, level), Elbows{0.5, {0.5}});
            y += level;
        }
        const bool last = i == chain.size() - 1;
        // The test for the last box comes first, so a chain of one is the lead. A chain of three
        // gets secondary, mirel, lead.
        const Tint tint = last ? Tint::lead : i == 0 ? Tint::secondary : Tint::mirel;
        const qreal w = std::min(last ? leadWidth : chainWidth, inner);
        const qreal h = heightOf(chain[i], w, last);
        chart.boxes << Box{chain[i], tint, last, QRectF(middle - w / 2, y, w, h)};
        y += h;
    }

    const qsizetype n = team.size();
    if (n > 0 && n < railFrom) {
        chart.connectors << elbows(QRectF(left, y, inner, level), Elbows{0.5, columns(n)});
        y += level;
        // At a width of 400, inner is 376 and three members get (376 - 16) / 3 = 120 each, at x
        // 12, 140 and 268.
        const qreal w = std::max<qreal>(0, (inner - rowSpacing * qreal(n - 1)) / qreal(n));
        qreal tallest = 0;
        for (qsizetype k = 0; k < n; ++k) {
            const qreal h = heightOf(team[k], w, false);
            chart.boxes << Box{team[k], Tint::member, false, QRectF(left + qreal(k) * (w + rowSpacing), y, w, h)};
            tallest = std::max(tallest, h);
        }
        // Boxes share their top edge but may differ in height, so the tallest one decides where
        // the row ends.
        y += tallest;
    } else if (n >= railFrom) {
        // Down from the middle, across to the rail, down onto it.
        const QPointF top(middle, y), bend(middle, y + level / 2), rail(left + railX, y + level / 2);
        chart.connectors << Connector{QRectF(left, y, inner, level),
                                      {QLineF(top, bend), QLineF(bend, rail), QLineF(rail, QPointF(left + railX, y + level))}};
        y += level;
        // The rail meets each box at its middle: 21 + 48 k below the list's top
        // while the boxes keep their least height.
        const qreal w = std::max<qreal>(0, inner - railIndent);
        const qreal listTop = y;
        // Holds the first place for the rail itself, which is overwritten on each turn to reach
        // the newest tick. The rail thus ends at the last box's middle, not at its bottom.
        QList<QLineF> strokes{QLineF()};
        for (qsizetype k = 0; k < n; ++k) {
            if (k > 0) y += railSpacing;
            const qreal h = heightOf(team[k], w, false);
            chart.boxes << Box{team[k], Tint::member, false, QRectF(left + railIndent, y, w, h)};
            const qreal tick = y + h / 2;
            strokes << QLineF(left + railX, tick, left + railIndent, tick);
            strokes.first() = QLineF(left + railX, listTop, left + railX, tick);
            y += h;
        }
        chart.connectors << Connector{QRectF(left, listTop, railIndent, y - listTop), strokes};
    }
    // With no chain and no team, y is still 14 and the height comes to 28.
    chart.height = y + padTop;
    return chart;
}

}  // namespace OrgLayout
