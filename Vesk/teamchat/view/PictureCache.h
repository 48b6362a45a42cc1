#pragma once
#include <QPixmap>
#include <QString>

// Pictures of run folders, decoded once per path and modification time, so
// redraws never read them again.
namespace PictureCache {

// The picture, or a null pixmap when the file is missing or is no picture.
QPixmap load(const QString& path);
// Decodings done so far (for tests).
int decodes();

}  // namespace PictureCache
