/*
 * Shows a quoted message as a bar, a one-line header and up to two lines of text. Measuring and
 * painting share lines() and the two font helpers, so the height reported for a width matches what
 * paintEvent draws at that width. A change in spacing therefore has to be made in both
 * heightForWidth and paintEvent.
 */
#include "teamchat/view/QuoteBlock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtMath>

namespace {
// The bar's 3 plus a gap of 8; text starts at this x, and its room is the width less this.
constexpr int barAndGap = 3 + 8;
constexpr int pad = 2;
}  // namespace

QuoteBlock::QuoteBlock(const QString& header, const QString& quote, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    set(header, quote);
}

void QuoteBlock::set(const QString& header, const QString& quote)
{
    // Unchanged content skips the relayout and repaint.
    if (header == m_header && quote == m_quote) return;
    m_header = header;
    m_quote = quote;
    updateGeometry();
    update();
}

QFont QuoteBlock::headerFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont QuoteBlock::quoteFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    return f;
}

QStringList QuoteBlock::lines(int width) const
{
    // At least 1, so a widget narrower than the bar and gap still gives the layout a positive
    // width.
    const int room = qMax(1, width - barAndGap);
    QTextLayout layout(m_quote, quoteFont());
    layout.beginLayout();
    QStringList out;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, since it decides how much text
        // the line takes.
        line.setLineWidth(room);
        // simplified() folds line breaks and runs of blanks into single spaces, so the whole
        // remainder can be elided as one line.
        if (out.size() == 1) {
            // The second line takes the rest of the text, cut to fit.
            out << QFontMetricsF(quoteFont()).elidedText(m_quote.mid(line.textStart()).simplified(), Qt::ElideRight, room);
            break;
        }
        out << m_quote.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

int QuoteBlock::heightForWidth(int width) const
{
    const QFontMetricsF header(headerFont()), quote(quoteFont());
    // With a header height and line spacing of 15, two lines give 2 + 15 + 1 + 30 + 2 = 50.
    return qCeil(pad + header.height() + 1 + lines(width).size() * quote.lineSpacing() + pad);
}

QSize QuoteBlock::sizeHint() const
{
    const int natural = qCeil(qMax(QFontMetricsF(headerFont()).horizontalAdvance(m_header),
                                   QFontMetricsF(quoteFont()).horizontalAdvance(m_quote))) + barAndGap + 1;
    // With no maximum set, a natural width of 400 becomes 280 and one of 70 stays 70. A maximum
    // below 120 counts as 120 here.
    const int width = qMin(natural, qMax(maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : 280, 120));
    return QSize(width, heightForWidth(width));
}

QSize QuoteBlock::minimumSizeHint() const
{
    return QSize(60, heightForWidth(60));
}

void QuoteBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, pad, 3, height() - 2 * pad), 1.5, 1.5);
    p.fillPath(bar, QColor::fromRgbF(1, 1, 1, 0.8));

    const QColor ink = palette().color(QPalette::WindowText);
    const QFontMetricsF header(headerFont()), quote(quoteFont());
    const qreal room = width() - barAndGap;
    qreal y = pad;
    p.setFont(headerFont());
    p.setPen(ink);
    p.drawText(QRectF(barAndGap, y, room, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
               header.elidedText(m_header, Qt::ElideRight, room));
    y += header.height() + 1;
    QColor faded = ink;
    // Scales the ink's own alpha, so an already translucent text colour is dimmed further rather
    // than reset.
    faded.setAlphaF(ink.alphaF() * 0.85f);
    p.setFont(quoteFont());
    p.setPen(faded);
    for (const QString& line : lines(width())) {
        p.drawText(QRectF(barAndGap, y, room, quote.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += quote.lineSpacing();
    }
}
