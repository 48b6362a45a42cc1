#include "claudeapp/view/SmallTile.h"

#include "app/Palette.h"
#include "ui/IconTile.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"

#include <QPainter>
#include <algorithm>

namespace {

// The label's lines at the largest size from `font` down to 0.7 of it that fits
// two lines of `width`; the last line ends in an ellipsis when even that does not.
QStringList fitted(const QString& text, QFont& font, double width)
{
    const double full = font.pointSizeF();
    for (double scale = 1.0; scale >= 0.7 - 1e-9; scale -= 0.05) {
        font.setPointSizeF(full * scale);
        const QFontMetricsF m(font);
        QStringList lines;
        QString line;
        bool fits = true;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString tried = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (m.horizontalAdvance(tried) <= width) {
                line = tried;
                continue;
            }
            if (!line.isEmpty()) lines << line;
            line = word;
            if (m.horizontalAdvance(word) > width) fits = false;
        }
        if (!line.isEmpty()) lines << line;
        if (fits && lines.size() <= 2) return lines;
        if (scale - 0.05 < 0.7 - 1e-9) {
            while (lines.size() > 2) lines[1] += QLatin1Char(' ') + lines.takeAt(2);
            for (QString& l : lines) l = m.elidedText(l, Qt::ElideRight, width);
            return lines;
        }
    }
    return {text};
}

}  // namespace

SmallTile::SmallTile(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
}

void SmallTile::setFace(const QString& symbol, std::optional<QColor> tint, const QString& label)
{
    if (symbol == m_symbol && tint == m_tint && label == m_label) return;
    m_symbol = symbol;
    m_tint = tint;
    m_label = label;
    setAccessibleName(label);
    update();
}

void SmallTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::fill();
    if (isDown()) fill = fill.darker(110);
    Panel::paint(p, QRectF(rect()), 10, fill);

    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.75);
    const QStringList lines = fitted(m_label, font, width - 4);
    const QFontMetricsF m(font);
    const double textHeight = m.height() * lines.size();
    const double symbol = 22;
    const double top = std::max(1.0, (height - symbol - 3 - textHeight) / 2);
    const QRectF box(width / 2.0 - symbol / 2, top, symbol, symbol);
    const QColor text = palette().color(QPalette::WindowText);
    if (m_tint) {
        IconTile::paintTile(&p, box, m_symbol, *m_tint);
    } else {
        // A plain symbol in the label's colour, 16 points within the 22-point row.
        Symbol(m_symbol).paint(&p, box.adjusted(2, 2, -2, -2), text);
    }
    p.setFont(font);
    p.setPen(text);
    double y = top + symbol + 3;
    for (const QString& line : lines) {
        p.drawText(QRectF(0, y, width, m.height()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += m.height();
    }
}
