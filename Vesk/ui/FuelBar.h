#pragma once
#include "app/Fuel.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

// The spend bar: one coloured stretch per part, in proportion to what each
// spent, with an optional legend under it. It follows "fuel.unit" (tokens, or
// dollars at API prices) and redraws when that setting changes.
class FuelBar : public QWidget {
    Q_OBJECT
public:
    struct Part {
        QString id;  // shown in the legend and the tooltip
        Fuel fuel;
        QColor color;
    };
    // One drawn stretch of the bar.
    struct Segment {
        int part = 0;  // index into the parts
        QRectF rect;
        QString tooltip;
    };
    struct LegendItem {
        int part = 0;
        QString id;
        QString amount;
        QColor color;
    };

    static constexpr qreal barHeight = 7;
    static constexpr qreal segmentSpacing = 1.5;
    static constexpr qreal minimumSegment = 3;
    static constexpr qreal stackSpacing = 4;
    static constexpr qreal legendSpacing = 10;
    static constexpr qreal itemSpacing = 4;
    static constexpr qreal dotSize = 7;

    // Whether "fuel.unit" asks for money ("api"); else tokens.
    static bool apiUnit();
    static double value(const Part& part, bool api);
    // The sum of all values, never below 0.0001.
    static double total(const QList<Part>& parts, bool api);
    // The stretches of a bar `width` wide, left to right; parts worth nothing get none.
    static QList<Segment> segments(const QList<Part>& parts, qreal width, bool api);
    static QString tooltip(const Part& part, double total, bool api);
    // One item per part, those worth nothing included.
    static QList<LegendItem> legend(const QList<Part>& parts, bool api);

    explicit FuelBar(QWidget* parent = nullptr);
    FuelBar(const QList<Part>& parts, bool legend, QWidget* parent = nullptr);

    QList<Part> parts() const { return m_parts; }
    void setParts(const QList<Part>& parts);
    bool showsLegend() const { return m_legend; }
    void setShowsLegend(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The tooltip at a point of the widget, empty off the stretches.
    QString tooltipAt(const QPointF& point) const;
    QFont captionFont() const;
    QFont captionFontMedium() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void watchUnit();
    QList<Part> m_parts;
    bool m_legend = false;
};
