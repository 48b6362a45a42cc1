#pragma once
#include <QImage>
#include <QString>
#include <optional>

// QR codes of texts (the pair link), black modules on white.
namespace QR {

// The code of the text's UTF-8 bytes at error-correction level M, with the
// four-module quiet zone, scaled without smoothing so it is `size` pixels
// wide; nothing when the text does not fit a code or the picture cannot be made.
std::optional<QImage> image(const QString& text, int size);

}  // namespace QR
