/*
 * Switches the platform camera on and off for a call and saves pictures as temporary PNG files.
 * CallCamera keeps only the running flag and the last problem, while the frames stay with the
 * platform camera, from which snapshot() takes the latest and hands it to CallPictures::write().
 */
#include "calls/CallCamera.h"

#include "base/Files.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "platform/Camera.h"

#include <QBuffer>
#include <QDir>
#include <QUuid>

namespace CallPictures {

std::optional<QString> write(const QString& prefix, const QImage& image, int maxWidth)
{
    if (image.isNull() || maxWidth <= 0) return std::nullopt;
    // The height follows the width: 1280 x 720 with a limit of 768 becomes 768 x 432.
    const QImage scaled = image.width() > maxWidth
                              ? image.scaledToWidth(maxWidth, Qt::SmoothTransformation)
                              : image;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG")) return std::nullopt;
    // A fresh UUID gives each picture its own file, so an earlier turn's picture is not
    // overwritten.
    const QString path = QDir::tempPath() + QLatin1Char('/') + prefix
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    if (!Files::writeAtomic(path, png, Files::Private)) return std::nullopt;
    return path;
}

}  // namespace CallPictures

CallCamera& CallCamera::shared()
{
    return Owner::current().get<CallCamera>([] { return new CallCamera; });
}

void CallCamera::start()
{
    m_problem.reset();
    Camera& camera = Camera::shared();
    if (!camera.hasInput()) {
        m_problem = QStringLiteral("No camera found.");
        Q_EMIT changed();
        return;
    }
    QString why;
    if (!camera.start(&why)) {
        m_problem = QStringLiteral("The camera didn't start: ") + why;
        Q_EMIT changed();
        return;
    }
    // Set only after the device has started, so a stop() after a failed first start does nothing.
    m_running = true;
    Log::line(QStringLiteral("camera: on (") + camera.inputName() + QLatin1Char(')'));
    Q_EMIT changed();
}

void CallCamera::stop()
{
    // A repeated stop neither logs nor signals again.
    if (!m_running) return;
    Camera::shared().stop();  // drops the stored frame
    m_running = false;
    Log::line(QStringLiteral("camera: off"));
    Q_EMIT changed();
}

std::optional<QString> CallCamera::snapshot(int maxWidth)
{
    const std::optional<QImage> frame = Camera::shared().latestFrame();
    if (!frame) return std::nullopt;
    return CallPictures::write(QStringLiteral("vesk-camera-"), *frame, maxWidth);
}
