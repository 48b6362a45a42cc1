/*
 * Draws a list of parts as one horizontal bar, each segment sized by its part's share of the cost
 * or of the tokens, with an optional legend row below. The unit is read afresh for each size hint,
 * paint and tooltip, and a watch on its setting asks for a new layout and repaint. Painting and
 * tooltips both call segments() with the widget's width, so the pointer meets the same rectangles
 * that are drawn. No geometry is stored between calls.
 */
#include "ui/FuelBar.h"

#include "app/Palette.h"
#include "platform/Defaults.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

bool FuelBar::apiUnit()
{
    return !Fuel::inTokens();
}

double FuelBar::value(const Part& part, bool api)
{
    return api ? part.fuel.cost : double(part.fuel.tokens);
}

// The floor keeps the divisions by this total defined when there are no parts or all are zero.
double FuelBar::total(const QList<Part>& parts, bool api)
{
    double sum = 0;
    for (const Part& p : parts) sum += value(p, api);
    return qMax(sum, 0.0001);
}

// A cost of 1.5 in a total of 6 reads "$1.50 at API prices (25%)" after the part's id.
QString FuelBar::tooltip(const Part& part, double total, bool api)
{
    const QString amount = api ? QString::asprintf("$%.2f at API prices", part.fuel.cost)
                               : Fuel::count(part.fuel.tokens) + QStringLiteral(" tokens");
    return part.id + QStringLiteral(": ") + amount + QStringLiteral(" (")
        + QString::asprintf("%.0f%%", value(part, api) / total * 100) + QLatin1Char(')');
}

// Costs of 3 and 1 over a width of 200 give 150 and 50, if both reach the minimum. Spacing and
// minimum widths come on top of the shares, so the row can run past `width`; paintEvent() clips
// what does.
QList<FuelBar::Segment> FuelBar::segments(const QList<Part>& parts, qreal width, bool api)
{
    const double sum = total(parts, api);
    QList<Segment> out;
    qreal x = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const double v = value(parts.at(i), api);
        // A part without a positive value gets no segment and no gap, so a segment's place in the
        // result can differ from its part's index, which is stored with it.
        if (!(v > 0)) continue;
        const qreal w = qMax(width * v / sum, minimumSegment);
        if (!out.isEmpty()) x += segmentSpacing;
        out << Segment{i, QRectF(x, 0, w, barHeight), tooltip(parts.at(i), sum, api)};
        x += w;
    }
    return out;
}

// Unlike segments(), this keeps parts whose value is zero, so they are still named.
QList<FuelBar::LegendItem> FuelBar::legend(const QList<Part>& parts, bool api)
{
    QList<LegendItem> out;
    for (int i = 0; i < parts.size(); ++i) {
        const Part& p = parts.at(i);
        out << LegendItem{i, p.id, api ? QString::asprintf("$%.2f", p.fuel.cost) : Fuel::count(p.fuel.tokens), p.color};
    }
    return out;
}

FuelBar::FuelBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    watchUnit();
}

FuelBar::FuelBar(const QList<Part>& parts, bool legend, QWidget* parent) : FuelBar(parent)
{
    m_parts = parts;
    m_legend = legend;
}

void FuelBar::watchUnit()
{
    // The amounts change their text with the unit, and so the legend's width: the layout has to be
    // asked again, not just the paint.
    Defaults::shared().watch(Fuel::unitKey, this, [this](const QString&) {
        updateGeometry();
        update();
    });
}

void FuelBar::setParts(const QList<Part>& parts)
{
    auto same = [](const Part& a, const Part& b) { return a.id == b.id && a.fuel == b.fuel && a.color == b.color; };
    // The sizes are compared first because std::equal reads as many elements of the second list as
    // the first one has. The order of the parts counts as a difference.
    if (parts.size() == m_parts.size() && std::equal(parts.begin(), parts.end(), m_parts.begin(), same)) return;
    m_parts = parts;
    updateGeometry();
    update();
}

void FuelBar::setShowsLegend(bool on)
{
    if (on == m_legend) return;
    m_legend = on;
    updateGeometry();
    update();
}

QFont FuelBar::captionFont() const
{
    QFont f = font();
    // A 10 point font gives 8.5; an 8 point one would give 6.8 and is held at 7.
    f.setPointSizeF(qMax(7.0, f.pointSizeF() * 0.85));
    return f;
}

QFont FuelBar::captionFontMedium() const
{
    QFont f = captionFont();
    f.setWeight(QFont::Medium);
    return f;
}

QSize FuelBar::sizeHint() const
{
    qreal width = 0;
    qreal height = barHeight;
    if (m_legend) {
        const QFontMetricsF idMetrics(captionFontMedium()), amountMetrics(captionFont());
        const QList<LegendItem> items = legend(m_parts, apiUnit());
        // These sums follow the steps of x in paintEvent(); change both together, or the legend no
        // longer fits the width asked for.
        for (int i = 0; i < items.size(); ++i) {
            if (i) width += legendSpacing;
            width += dotSize + itemSpacing + idMetrics.horizontalAdvance(items.at(i).id) + itemSpacing
                + amountMetrics.horizontalAdvance(items.at(i).amount);
        }
        height += stackSpacing + qMax(idMetrics.height(), amountMetrics.height());
    }
    return QSize(qMax(qCeil(width), 120), qCeil(height));
}

QSize FuelBar::minimumSizeHint() const
{
    // The width may shrink far below the legend's, which is then cut off at the edge; the height
    // is kept.
    return QSize(20, sizeHint().height());
}

QString FuelBar::tooltipAt(const QPointF& point) const
{
    for (const Segment& s : segments(m_parts, width(), apiUnit()))
        if (s.rect.contains(point) && s.rect.left() < width()) return s.tooltip;
    return {};
}

void FuelBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool api = apiUnit();
    const qreal w = width();

    p.save();
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(0, 0, w, barHeight), barHeight / 2, barHeight / 2);
    // The clip rounds the two ends of the whole bar, while the segments themselves stay square.
    p.setClipPath(capsule);
    for (const Segment& s : segments(m_parts, w, api)) {
        const QColor c = m_parts.at(s.part).color;
        p.fillRect(s.rect, Palette::gradient(c, s.rect));
    }
    // The clip must be lifted here, since the legend lies below the capsule and would not show.
    p.restore();

    if (!m_legend) return;
    const QFont idFont = captionFontMedium(), amountFont = captionFont();
    const QFontMetricsF idMetrics(idFont), amountMetrics(amountFont);
    const qreal rowTop = barHeight + stackSpacing;
    const qreal rowHeight = qMax(idMetrics.height(), amountMetrics.height());
    qreal x = 0;
    const QColor text = palette().color(QPalette::WindowText);
    const QColor secondary = Palette::secondary(Palette::tone(palette()));
    const QList<LegendItem> items = legend(m_parts, api);
    for (int i = 0; i < items.size(); ++i) {
        const LegendItem& item = items.at(i);
        if (i) x += legendSpacing;
        p.setPen(Qt::NoPen);
        p.setBrush(item.color);
        p.drawEllipse(QRectF(x, rowTop + (rowHeight - dotSize) / 2, dotSize, dotSize));
        x += dotSize + itemSpacing;
        p.setFont(idFont);
        p.setPen(text);
        const qreal idWidth = idMetrics.horizontalAdvance(item.id);
        // The rectangle is one wider than the measured text to leave room for rounding; x moves on
        // by the measured width alone.
        p.drawText(QRectF(x, rowTop, idWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, item.id);
        x += idWidth + itemSpacing;
        p.setFont(amountFont);
        p.setPen(secondary);
        const qreal amountWidth = amountMetrics.horizontalAdvance(item.amount);
        p.drawText(QRectF(x, rowTop, amountWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, item.amount);
        x += amountWidth;
    }
}

bool FuelBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = tooltipAt(help->pos());
        // Over a gap or the legend there is no tip, and one still showing from a segment is taken
        // down.
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}
