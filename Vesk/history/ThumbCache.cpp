#include "history/ThumbCache.h"

#include "base/Files.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

namespace ThumbCache {
namespace {

QMutex lock;

// Costs in KiB; the bound is generous, since nothing here asks the cache to
// give memory back under pressure.
QCache<QString, QImage>& cache()
{
    static QCache<QString, QImage> c(512 * 1024);
    return c;
}

int costOf(const QImage& image) { return qMax(1, int(image.sizeInBytes() / 1024)); }

std::optional<QImage> make(const QString& path, double px)
{
    // The path comes from a session record: read it the way every outside file
    // is read, so a pipe or device there gives no picture instead of a hang.
    const auto bytes = Files::contents(path);
    if (!bytes) return std::nullopt;
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const int limit = qMax(1, int(px));
    const QSize size = reader.size();
    if (size.isValid() && qMax(size.width(), size.height()) > limit)
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (qMax(image.width(), image.height()) > limit)
        image = image.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace

QString key(const QString& path, double px)
{
    return path + QLatin1Char('#') + QString::number(qint64(px));
}

std::optional<QImage> cached(const QString& path, double px)
{
    QMutexLocker l(&lock);
    if (const QImage* image = cache().object(key(path, px))) return *image;
    return std::nullopt;
}

std::optional<QImage> thumb(const QString& path, double px)
{
    if (auto hit = cached(path, px)) return hit;
    std::optional<QImage> image = make(path, px);
    if (!image) return std::nullopt;
    QMutexLocker l(&lock);
    cache().insert(key(path, px), new QImage(*image), costOf(*image));
    return image;
}

void request(const QString& path, double px, QObject* context, std::function<void(const std::optional<QImage>&)> done)
{
    QPointer<QObject> target(context);
    QThreadPool::globalInstance()->start([path, px, target, done = std::move(done)] {
        const std::optional<QImage> image = thumb(path, px);
        if (!target) return;
        QMetaObject::invokeMethod(target.data(), [target, done, image] {
            if (target) done(image);
        }, Qt::QueuedConnection);
    });
}

QStringList keys()
{
    QMutexLocker l(&lock);
    return cache().keys();
}

void clearForTesting()
{
    QMutexLocker l(&lock);
    cache().clear();
}

}  // namespace ThumbCache
