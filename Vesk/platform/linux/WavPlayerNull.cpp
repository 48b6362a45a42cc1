/*
 * Stands in for playback with a single-shot timer that emits finished() when the sound would have
 * ended.
 */
#include "platform/linux/WavPlayerNull.h"

#include "base/Time.h"

WavPlayerNull::WavPlayerNull(const QString& path, WavPlayerFile file, QObject* parent)
    : WavPlayerSound(path, parent), m_file(std::move(file))
{
    m_end.setSingleShot(true);
    m_end.setTimerType(Qt::PreciseTimer);
    connect(&m_end, &QTimer::timeout, this, &WavPlayerSound::finished);
}

void WavPlayerNull::play()
{
    if (m_end.isActive()) return;
    m_started = Time::now();
    // Rounded up to whole milliseconds, so the end never comes early: 1500 µs gives 2 ms.
    m_end.start(int((m_file.durationUs() + 999) / 1000));
}

void WavPlayerNull::stop()
{
    // A stopped sound does not emit finished().
    m_end.stop();
}

bool WavPlayerNull::isPlaying() const
{
    return m_end.isActive();
}

double WavPlayerNull::averagePower() const
{
    if (!isPlaying()) return -160.0;
    return m_file.averagePower(m_started.msecsTo(Time::now()) * 1000);
}
