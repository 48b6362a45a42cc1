#pragma once
#include "platform/Camera.h"

#include <QMutex>

// Stands in for the camera for the life of the object; the test hands frames in.
class FakeCamera final : public Camera {
public:
    FakeCamera() { setForTesting(this); }
    ~FakeCamera() override { setForTesting(nullptr); }

    bool input = true;
    QString startProblem;  // set: the camera does not start
    int starts = 0;

    // A frame as the capture side would deliver it (any thread).
    void deliver(const QImage& image)
    {
        QMutexLocker lock(&m_mutex);
        if (m_running) m_latest = image;
    }

    bool hasInput() override { return input; }
    bool start(QString* problem) override
    {
        ++starts;
        if (!input || !startProblem.isEmpty()) {
            if (problem) *problem = input ? startProblem : QStringLiteral("no camera");
            return false;
        }
        QMutexLocker lock(&m_mutex);
        m_running = true;
        return true;
    }
    void stop() override
    {
        QMutexLocker lock(&m_mutex);
        m_running = false;
        m_latest.reset();
    }
    bool running() override
    {
        QMutexLocker lock(&m_mutex);
        return m_running;
    }
    std::optional<QImage> latestFrame() override
    {
        QMutexLocker lock(&m_mutex);
        return m_latest;
    }

private:
    QMutex m_mutex;
    bool m_running = false;
    std::optional<QImage> m_latest;
};
