#include "platform/Camera.h"
#include "platform/linux/MediaOnUse.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Keeps the latest frame: the sink may call from the capture thread, and
// readers take a copy under the lock.
class FrameSink {
public:
    void put(const QImage& image)
    {
        QMutexLocker lock(&m_mutex);
        m_latest = image;
    }
    std::optional<QImage> latest()
    {
        QMutexLocker lock(&m_mutex);
        return m_latest;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_latest.reset();
    }

private:
    QMutex m_mutex;
    std::optional<QImage> m_latest;
};

class LinuxCamera final : public Camera {
public:
    bool hasInput() override { return !QMediaDevices::defaultVideoInput().isNull(); }
    QString inputName() override { return QMediaDevices::defaultVideoInput().description(); }

    bool start(QString* problem) override
    {
        if (m_camera && m_camera->isActive()) return true;
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            if (problem) *problem = QStringLiteral("no camera");
            return false;
        }
        m_frames.clear();
        m_camera = std::make_unique<QCamera>(device);
        m_sink = std::make_unique<QVideoSink>();
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        m_session->setVideoSink(m_sink.get());
        // Direct: the frame is copied where it arrives, without the main thread.
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(), [this](const QVideoFrame& frame) {
            const QImage image = frame.toImage();
            if (!image.isNull()) m_frames.put(image);
        }, Qt::DirectConnection);
        m_camera->start();
        if (m_camera->error() != QCamera::NoError) {
            if (problem) *problem = m_camera->errorString();
            stop();
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (m_camera) m_camera->stop();
        m_session.reset();
        m_sink.reset();
        m_camera.reset();
        m_frames.clear();
    }

    bool running() override { return m_camera && m_camera->isActive(); }
    std::optional<QImage> latestFrame() override { return m_frames.latest(); }

private:
    FrameSink m_frames;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaCaptureSession> m_session;
};

}  // namespace

Camera* vesk_media_camera() { return new LinuxCamera; }
