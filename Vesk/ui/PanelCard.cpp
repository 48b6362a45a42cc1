/*
 * Asks the fill callback for its colour at each paint, with the palette of that moment, and stores
 * none.
 */
#include "ui/PanelCard.h"

#include "ui/Panel.h"

#include <QPainter>

PanelCard::PanelCard(qreal radius, Fill fill, QWidget* parent) : QWidget(parent), m_radius(radius), m_fill(std::move(fill)) {}

void PanelCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::paint(p, QRectF(rect()), m_radius, m_fill(palette()));
}
