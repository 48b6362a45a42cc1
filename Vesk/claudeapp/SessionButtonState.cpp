/*
 * Holds one optional note that each failure sets at once and a later call from the injected
 * scheduler clears.
 */
#include "claudeapp/SessionButtonState.h"

SessionButtonState::SessionButtonState(Later::Schedule schedule, QObject* parent)
    : QObject(parent), m_schedule(schedule ? std::move(schedule) : Later::mainQueue())
{
}

void SessionButtonState::failed(const QString& idle)
{
    setNote(idle);
    ++m_pending;
    m_clearings.push_back(m_schedule(noteMs, [this] {
        setNote(std::nullopt);
        // The handles go once none is left to fire.
        if (--m_pending == 0) m_clearings.clear();
    }));
}

void SessionButtonState::setNote(const std::optional<QString>& note)
{
    // Repeating the note shown, or clearing one already cleared, emits nothing.
    if (note == m_note) return;
    m_note = note;
    Q_EMIT noteChanged();
}
