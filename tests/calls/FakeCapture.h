#pragma once
#include "platform/ScreenGrab.h"

#include <QBuffer>
#include <QImage>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <atomic>

// Stands in for window and display captures for the life of the object: each
// capture gives `picture` as PNG bytes (nothing while `picture` is null); while
// `hold` is set, captures wait until the test lets them go.
class FakeCapture final : public ScreenGrab {
public:
    FakeCapture() { setForTesting(this); }
    ~FakeCapture() override
    {
        // Every capture started while it stood in ends here, not in the real program.
        letGo();
        QThreadPool::globalInstance()->waitForDone();
        setForTesting(nullptr);
    }

    void setPicture(const QImage& image)
    {
        QMutexLocker lock(&m_mutex);
        m_picture = image;
    }
    void hold()
    {
        QMutexLocker lock(&m_mutex);
        m_hold = true;
    }
    void letGo()
    {
        QMutexLocker lock(&m_mutex);
        m_hold = false;
        m_release.wakeAll();
    }
    QList<std::optional<quint32>> asked()
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }
    int started() { return int(asked().size()); }
    int finished() const { return m_finished.load(); }
    int waiting()
    {
        QMutexLocker lock(&m_mutex);
        return m_waiting;
    }

    std::optional<QByteArray> capture(std::optional<quint32> window, int) override
    {
        QMutexLocker lock(&m_mutex);
        m_asked << window;
        ++m_waiting;
        while (m_hold) m_release.wait(&m_mutex);
        --m_waiting;
        std::optional<QByteArray> png;
        if (!m_picture.isNull()) {
            png.emplace();
            QBuffer buffer(&*png);
            buffer.open(QIODevice::WriteOnly);
            m_picture.save(&buffer, "PNG");
        }
        ++m_finished;
        return png;
    }
    void grab(const QRect&, const QString&, std::function<void(const Result&)> done) override
    {
        done({false, -1, QStringLiteral("not here")});
    }

private:
    QMutex m_mutex;
    QWaitCondition m_release;
    QImage m_picture;
    bool m_hold = false;
    int m_waiting = 0;
    QList<std::optional<quint32>> m_asked;
    std::atomic<int> m_finished{0};
};
