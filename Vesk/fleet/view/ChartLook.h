#pragma once
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// The fonts and colours every fleet chart draws with, and the little text
// drawing they share.
namespace ChartLook {

enum class Text { headline, callout, caption, caption2, small };
QFont font(Text text, QFont::Weight weight = QFont::Normal);

QColor accent(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
QColor text(const QPalette& palette);
// A colour at an opacity.
QColor faded(QColor colour, double opacity);
// The regular material under cards that float over the chart.
QColor material(const QPalette& palette);

// At most `lines` lines of `text` wrapped to `width`, the last cut at its end.
QStringList wrapped(const QString& text, const QFont& font, double width, int lines);
// Draws lines centred in `box`, one under the other; answers the height used.
double drawCentred(QPainter& p, const QStringList& lines, const QFont& font, const QRectF& box);

}  // namespace ChartLook
