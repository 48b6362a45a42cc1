#pragma once
#include <QByteArray>
#include <QImage>

// Pictures as PNG bytes: the one encoder for pictures written to files, handed
// to the engine or kept in memory.
namespace Png {

// The image's PNG bytes; empty when the image is null or encoding fails.
QByteArray encode(const QImage& image);

}  // namespace Png
