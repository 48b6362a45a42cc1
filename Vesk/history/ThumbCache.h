#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Small pictures of image files for the history's tiles, made off the main
// thread and kept for the life of the process under "<path>#<pixels>". Only
// pictures that were made are kept, so a missing file is tried again.
namespace ThumbCache {

// "<path>#<px>", px truncated to a whole number.
QString key(const QString& path, double px);
// What the cache holds for the file at that size, without making anything.
std::optional<QImage> cached(const QString& path, double px);
// The file's picture with its longer side at most `px` pixels (orientation
// applied), made and kept when missing; nothing when the file is no picture.
// Safe on any thread.
std::optional<QImage> thumb(const QString& path, double px);
// thumb() on a worker thread; `done` runs on `context`'s thread while it lives.
void request(const QString& path, double px, QObject* context, std::function<void(const std::optional<QImage>&)> done);

// The keys held, for tests.
QStringList keys();
void clearForTesting();

}  // namespace ThumbCache
