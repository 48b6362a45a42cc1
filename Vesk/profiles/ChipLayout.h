#pragma once
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The wrapping row layout under the chips of the "To:" line, as pure functions
// over the items' ideal sizes. Both passes wrap by the same rule, so the height
// that is asked for covers the rows that are placed.
namespace ChipLayout {

// The width used when none is proposed.
inline constexpr qreal defaultWidth = 500;

// The size for a proposed width (500 without one): always the whole width, and
// the height of every row with `spacing` between rows.
QSizeF sizeThatFits(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing);
// The frames inside `bounds`, in order. A row wraps when an item would pass the
// right edge and is not the first of its row; the last item (the search field)
// is widened to fill the rest of its row.
QList<QRectF> place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing);

}  // namespace ChipLayout
