/*
 * Encodes through an in-memory buffer; when saving fails, bytes already written there are
 * discarded.
 */
#include "platform/Png.h"

#include <QBuffer>

namespace Png {

QByteArray encode(const QImage& image)
{
    if (image.isNull()) return {};
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return png;
}

}  // namespace Png
