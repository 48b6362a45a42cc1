/*
 * Stores the guide's values and announces changes through one shared setter; the start time begins
 * as the moment of construction.
 */
#include "guide/GuideState.h"

#include "base/Time.h"

GuideState::GuideState(QObject* parent) : QObject(parent), m_since(Time::now()) {}

template <class T>
void GuideState::set(T& field, const T& value)
{
    if (field == value) return;
    // Stored before the signal goes out, so a slot that reads the getter already sees the new
    // value.
    field = value;
    Q_EMIT changed();
}

void GuideState::setGoal(const QString& v) { set(m_goal, v); }
void GuideState::setPhase(Phase v) { set(m_phase, v); }
void GuideState::setSay(const QString& v) { set(m_say, v); }
void GuideState::setSteps(const QList<GuideStep>& v) { set(m_steps, v); }
void GuideState::setAfter(const QString& v) { set(m_after, v); }
void GuideState::setMoreOpen(bool v) { set(m_moreOpen, v); }
void GuideState::setMore(const QString& v) { set(m_more, v); }
void GuideState::setMinimized(bool v) { set(m_minimized, v); }
void GuideState::setSince(const QDateTime& v) { set(m_since, v); }
