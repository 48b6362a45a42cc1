#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// A plain picture as PNG bytes, for screenshots and attachments.
inline QByteArray pngBytes(int width = 40, int height = 30, QColor fill = QColor(40, 140, 220))
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
