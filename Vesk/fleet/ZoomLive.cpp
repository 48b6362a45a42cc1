/*
 * Holds the pinch factor and signals only when it changes.
 */
#include "fleet/ZoomLive.h"

void ZoomLive::setPinch(double pinch)
{
    if (pinch == m_pinch) return;
    m_pinch = pinch;
    Q_EMIT pinchChanged();
}
