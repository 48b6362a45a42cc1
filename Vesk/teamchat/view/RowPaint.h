#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Drawing shared by the chat list's rows, tiles and section headers.
namespace RowPaint {

QFont font(qreal pixels, QFont::Weight weight = QFont::Normal);
// A capsule with `text` centred, at least `minWidth` by `height`, `pad` at the
// sides; its rectangle, drawn with its leading edge at `x` (or its trailing
// edge there when `trailing`).
QRectF capsuleRect(const QString& text, const QFont& font, qreal pad, qreal minWidth, qreal height);
void capsule(QPainter* p, const QRectF& rect, const QString& text, const QFont& font, const QColor& fg,
             const QColor& bg, qreal ring = 0, const QColor& ringColor = {});
// Three still dots of `size`, leading edge at `x`, centred on `y`; their width.
qreal dotsWidth(qreal size);
void dots(QPainter* p, qreal x, qreal y, qreal size, const QColor& color);
// `c` at `alpha` of its opacity.
QColor faded(QColor c, qreal alpha);

}  // namespace RowPaint
