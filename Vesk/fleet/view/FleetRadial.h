#pragma once
#include "fleet/view/FleetChart.h"

#include <QSizeF>

class RadialCanvas;
class Zoomable;

// The "Radial" layout: the missions on a ring round the assistant, each
// mission's members fanned out round it as small named circles. A click on a
// mission's card opens it; there are no pop-overs.
class FleetRadial : public FleetChart {
    Q_OBJECT
public:
    static constexpr QSizeF room{960, 680};

    explicit FleetRadial(Open open, QWidget* parent = nullptr);

    Zoomable* zoomable() const { return m_zoom; }
    QWidget* chart() const;
    // A mission's card, centred on its point of the ring.
    QWidget* card(const QString& mission) const;
    QWidget* centrePlate() const { return m_plate; }

protected:
    void apply(bool reshaped) override;

private:
    Zoomable* m_zoom;
    RadialCanvas* m_canvas;
    QWidget* m_plate;
    QList<QWidget*> m_cards;
};
