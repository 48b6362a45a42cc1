/*
 * Keeps decoded pictures in one static hash keyed by path. load() reuses an entry only while both
 * the file's modification time and its size match, and drops it when the file is gone.
 */
#include "teamchat/view/PictureCache.h"

#include "base/Files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImage>

namespace PictureCache {
namespace {

struct Entry {
    QDateTime modified;
    qint64 size = -1;
    QPixmap picture;
};

QHash<QString, Entry>& cache()
{
    static QHash<QString, Entry> entries;
    return entries;
}

int& count()
{
    static int n = 0;
    return n;
}

}  // namespace

QPixmap load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        cache().remove(path);
        return {};
    }
    const auto it = cache().constFind(path);
    if (it != cache().cend() && it->modified == info.lastModified() && it->size == info.size()) return it->picture;
    ++count();
    Entry entry{info.lastModified(), info.size(), {}};
    if (const std::optional<QByteArray> bytes = Files::read(path)) entry.picture = QPixmap::fromImage(QImage::fromData(*bytes));
    // Stored even when reading or decoding failed, so a broken file gives its null pixmap again
    // without another try until it changes.
    cache().insert(path, entry);
    return entry.picture;
}

int decodes()
{
    return count();
}

}  // namespace PictureCache
