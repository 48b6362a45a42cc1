#pragma once
#include "voice/VoiceAgent.h"

#include <QObject>
#include <QTimer>

// The voice circle's pulse: a scale between 1.00 and 1.06 that follows the
// clock, redrawn on a 16 ms timer that runs only while the phase is not idle.
class Breathing : public QObject {
    Q_OBJECT
public:
    explicit Breathing(VoiceAgent::Phase phase, QObject* parent = nullptr);
    void setPhase(VoiceAgent::Phase phase);
    VoiceAgent::Phase phase() const { return m_phase; }
    double scale() const;
    bool running() const { return m_timer.isActive(); }

Q_SIGNALS:
    void frame();

private:
    VoiceAgent::Phase m_phase;
    QTimer m_timer;
};
