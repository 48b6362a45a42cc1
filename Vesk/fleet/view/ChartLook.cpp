/*
 * Supplies chart painting with fonts, colours taken from the given palette, and simple text
 * layout. wrapped() breaks a text into lines and drawCentred() paints such lines; both need the
 * same font, or the measured widths no longer hold. Nothing is cached, so a changed palette or
 * application font takes effect at the next call.
 */
#include "fleet/view/ChartLook.h"

#include "app/Palette.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace ChartLook {

QFont font(Text text, QFont::Weight weight)
{
    QFont f = QApplication::font();
    // A font sized in pixels reports a point size of -1, which would make the scaled sizes
    // invalid.
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    switch (text) {
    // Returns early, so a headline stays demi-bold whatever weight is passed.
    case Text::headline:
        f.setPointSizeF(base * 1.1);
        f.setWeight(QFont::DemiBold);
        return f;
    case Text::callout: f.setPointSizeF(base); break;
    case Text::caption: f.setPointSizeF(base * 0.88); break;
    case Text::caption2: f.setPointSizeF(base * 0.8); break;
    case Text::small: f.setPointSizeF(base * 0.76); break;
    }
    f.setWeight(weight);
    return f;
}

QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }
QColor secondary(const QPalette& palette) { return Palette::secondary(Palette::tone(palette)); }
QColor tertiary(const QPalette& palette) { return faded(secondary(palette), 0.7); }
QColor text(const QPalette& palette) { return palette.color(QPalette::WindowText); }

QColor faded(QColor colour, double opacity)
{
    // Scales the existing alpha instead of replacing it: 0.5 faded by 0.7 becomes 0.35.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

QColor material(const QPalette& palette) { return faded(palette.color(QPalette::Base), 0.92); }

QStringList wrapped(const QString& text, const QFont& font, double width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // simplified() turns line breaks in the remaining text into spaces, so it stays on one
        // line; a rest that fits is not cut.
        if (out.size() == lines - 1) {
            // The last allowed line takes the rest, cut at its end.
            out << QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        // The line's range can include the space it broke at, which would push centred text off
        // the middle.
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

double drawCentred(QPainter& p, const QStringList& lines, const QFont& font, const QRectF& box)
{
    const QFontMetricsF fm(font);
    p.setFont(font);
    // Centring is horizontal only. Lines start at the top and may run past the bottom of the box;
    // two lines of height 14 return 28.
    double y = box.top();
    for (const QString& line : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), fm.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += fm.height();
    }
    return y - box.top();
}

}  // namespace ChartLook
