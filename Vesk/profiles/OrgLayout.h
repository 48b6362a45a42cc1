#pragma once
#include "app/Palette.h"
#include "profiles/Elbows.h"
#include "profiles/OrgNode.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

// The org chart without its widgets: where each box stands, in which tint, and
// every connector stroke, for a chart of a given width. Top to bottom: the chain
// of boxes joined by straight drops, then the team under the chain's last box,
// as a row for one to three members and as a list on a rail from four.
namespace OrgLayout {

inline constexpr qreal padTop = 14;     // also below
inline constexpr qreal padSide = 12;
inline constexpr qreal leadWidth = 200; // the chain's last box
inline constexpr qreal chainWidth = 170;
inline constexpr qreal rowSpacing = 8;  // between the boxes of a team row
inline constexpr qreal railSpacing = 6; // between the boxes on the rail
inline constexpr qreal railX = 10;      // the rail, from the content's leading edge
inline constexpr qreal railIndent = 24; // where the boxes on the rail start
inline constexpr qreal boxHeight = 42;  // a box at least
inline constexpr int railFrom = 4;      // team size from which the rail is used
// The chat profile pane's connector height.
inline constexpr qreal paneLevel = 22;

enum class Tint { lead, secondary, mirel, member };
// The box colour in an appearance: the lead colour, the secondary colour, the
// assistant's chosen look ("mirel.look", clamped) or the member colour.
QColor color(Tint tint, Palette::Tone tone = Palette::tone());
// The connectors' colour: the secondary colour at 60 %.
QColor line(Palette::Tone tone = Palette::tone());

struct Box {
    OrgNode node;
    Tint tint = Tint::member;
    bool strong = false;
    QRectF rect;
    bool operator==(const Box&) const = default;
};

// A connector: where it stands and its strokes in the chart's coordinates.
struct Connector {
    QRectF rect;
    QList<QLineF> lines;
    bool operator==(const Connector&) const = default;
};

struct Chart {
    QList<Box> boxes;            // the chain top to bottom, then the team in order
    QList<Connector> connectors; // top to bottom; the rail last
    qreal height = 2 * padTop;
};

// A box's height for a width (at least boxHeight); the widget measures its texts.
using Measure = std::function<qreal(const OrgNode& node, qreal width, bool strong)>;

// The chart `width` wide with connectors `level` high; every box boxHeight
// high when no measure is given.
Chart layout(const QList<OrgNode>& chain, const QList<OrgNode>& team, qreal width, qreal level,
             const Measure& measure = {});

// The exits of a team row of n: the centres of n equal columns.
QList<qreal> columns(qsizetype n);

// A box's help text: "Open <name>" when it opens a chat, else "<name>, <role>".
QString help(const OrgNode& node);

}  // namespace OrgLayout
