/*
 * Pure calculations for placing the dock, apart from any window or setting. Rectangles have their
 * origin at the bottom left with y upwards, so maxY is a top edge, and an anchor is the dock's top
 * right corner. The controller feeds in Claude's frame and the screens and applies the results.
 */
#include "claudeapp/OverlayGeometry.h"

#include <QRegularExpression>
#include <QtMath>
#include <algorithm>
#include <limits>

namespace OverlayGeometry {

// The y of the result is the bottom edge, hence the height is subtracted too: on a primary 1080
// high, y 100 with height 200 becomes 780.
QRectF fromScreen(const QRectF& r, double primaryHeight)
{
    return {r.x(), primaryHeight - r.y() - r.height(), r.width(), r.height()};
}

QRectF toScreen(const QRectF& r, double primaryHeight)
{
    // The same flip: it is its own inverse.
    return fromScreen(r, primaryHeight);
}

QPointF defaultAnchor(const QRectF& visible, bool ostrilla)
{
    const double middle = visible.y() + visible.height() / 2;
    return {maxX(visible) - gap, middle + 22 - (ostrilla ? 170 : 0)};
}

// The right and top limits are applied last and win: a dock larger than the screen keeps its top
// right corner visible and runs over at the left and bottom.
QRectF place(const QPointF& anchor, const QSizeF& size, const QRectF& visible)
{
    const double w = size.width();
    const double h = size.height();
    double x = std::max(anchor.x() - w, visible.x());
    x = std::min(x, maxX(visible) - w);
    double y = std::max(anchor.y() - h, visible.y());
    y = std::min(y, maxY(visible) - h);
    return {x, y, w, h};
}

// Keeps the dock within Claude's height: for Claude from 100 to 900 and a dock 300 high, the top
// stays between 400 and 900. A taller dock is aligned with Claude's top.
double pinnedTop(double wanted, const QRectF& claude, double dockHeight)
{
    const double lowest = std::min(claude.y() + dockHeight, maxY(claude));
    return std::min(std::max(wanted, lowest), maxY(claude));
}

QPointF pinnedAnchor(const QRectF& claude, const QSizeF& dock, const QPointF& offset, bool beside)
{
    const double x = beside ? maxX(claude) + gap + dock.width() : maxX(claude) + offset.x();
    return {x, pinnedTop(maxY(claude) + offset.y(), claude, dock.height())};
}

// Never above Claude's top: with the top at 900, an anchor at 850 gives -50 and one at 950 gives
// 0.
double adoptedOffsetY(double anchorY, const QRectF& claude, double dockHeight)
{
    return std::min(0.0, std::max(anchorY - maxY(claude), claude.y() + dockHeight - maxY(claude)));
}

// If gap were 8, Claude ending at 1300, a dock 200 wide and a screen ending at 1440 would overlap
// by 68, so a width of 1200 becomes 1132.
std::optional<double> roomWidth(const QRectF& claude, double dockWidth, const QRectF& visible)
{
    const double overlap = maxX(claude) + gap + dockWidth - maxX(visible);
    if (overlap <= 1) return std::nullopt;
    const double width = claude.width() - overlap;
    if (width < minimumRoomWidth) return std::nullopt;
    return width;
}

// A purely vertical move does not count, as it leaves the room beside Claude unchanged.
bool movedFrom(const QRectF& claude, const QRectF& set)
{
    return std::abs(claude.width() - set.width()) > roomSlack || std::abs(claude.x() - set.x()) > roomSlack;
}

bool widthKept(const QRectF& claude, const QRectF& set)
{
    return std::abs(claude.width() - set.width()) <= roomSlack;
}

bool isClick(const QPointF& start, const QPointF& now)
{
    return std::hypot(now.x() - start.x(), now.y() - start.y()) < clickDistance;
}

// Only sideways travel unpins; dragging up or down sets the height of the pinned dock.
bool unpins(const QPointF& start, const QPointF& now)
{
    return std::abs(now.x() - start.x()) > unpinDistance;
}

QString pointText(const QPointF& p)
{
    return QStringLiteral("{%1, %2}").arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
}

std::optional<QPointF> parsePoint(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*\{\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*,\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*\}\s*$)"));
    const auto m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const double x = m.captured(1).toDouble();
    const double y = m.captured(2).toDouble();
    // A number such as 1e999 fits the pattern but overflows to infinity.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return QPointF(x, y);
}

// A negative number means no tiles, while text that is no whole number, or one too large for 64
// bits, means no limit.
qint64 tileLimitFrom(const std::optional<QString>& value)
{
    constexpr qint64 none = std::numeric_limits<qint64>::max();
    if (!value) return none;
    static const QRegularExpression whole(QStringLiteral("^[-+]?[0-9]+$"));
    if (!whole.match(*value).hasMatch()) return none;
    bool ok = false;
    const qint64 n = value->toLongLong(&ok);
    if (!ok) return none;
    return std::max<qint64>(n, 0);
}

}  // namespace OverlayGeometry
