/*
 * Turns a text into a QR picture with libqrencode: it is encoded as bytes, drawn at one pixel per
 * module into a 1-bit image, then enlarged to the wanted size.
 */
#include "phone/QR.h"

#include <qrencode.h>

namespace QR {

std::optional<QImage> image(const QString& text, int size)
{
    if (size <= 0) return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M);
    if (!code) return std::nullopt;
    constexpr int quiet = 4;
    const int modules = code->width;
    // The quiet zone counts on both sides: a 21-module code gives a 29-pixel picture.
    const int natural = modules + 2 * quiet;
    QImage picture(natural, natural, QImage::Format_Mono);
    if (picture.isNull()) {
        QRcode_free(code);
        return std::nullopt;
    }
    picture.setColor(0, qRgb(255, 255, 255));
    picture.setColor(1, qRgb(0, 0, 0));
    picture.fill(0);
    // The lowest bit of each libqrencode byte tells black from white; the higher bits describe the
    // module's role and are masked off.
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1) picture.setPixel(x + quiet, y + quiet, 1);
    QRcode_free(code);
    // Scaled by whole pixels where it can, never blurred: a reader needs hard edges.
    QImage scaled = picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .convertToFormat(QImage::Format_RGB32);
    if (scaled.isNull()) return std::nullopt;
    return scaled;
}

}  // namespace QR
