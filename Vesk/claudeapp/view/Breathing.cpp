/*
 * Turns a timer into redraw signals; listeners then read scale(), which is computed from the
 * clock, so late or skipped ticks do not shift the pulse.
 */
#include "claudeapp/view/Breathing.h"

#include "base/Time.h"
#include "claudeapp/DockFaces.h"

Breathing::Breathing(VoiceAgent::Phase phase, QObject* parent) : QObject(parent), m_phase(phase)
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &Breathing::frame);
    setPhase(phase);
}

void Breathing::setPhase(VoiceAgent::Phase phase)
{
    m_phase = phase;
    if (phase == VoiceAgent::Phase::idle) m_timer.stop();
    else if (!m_timer.isActive()) m_timer.start();
    // Also sent on going idle, when the stopped timer brings no further redraw.
    Q_EMIT frame();
}

double Breathing::scale() const
{
    return DockFaces::breathingScale(m_phase, DockFaces::referenceSeconds(Time::nowMs()));
}
