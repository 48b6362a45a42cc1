/*
 * Converts between bytes and unpadded URL-style Base64; decoding rebuilds the padded standard
 * form, then accepts it only if encoding the result gives it back.
 */
#include "base/Base64Url.h"

namespace Base64Url {

QString encode(QByteArrayView bytes)
{
    return QString::fromLatin1(
        QByteArray(bytes.data(), bytes.size()).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> decode(QStringView text)
{
    QByteArray standard;
    standard.reserve(text.size() + 3);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'-') standard += '+';
        else if (u == u'_') standard += '/';
        else if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) standard += char(u);
        else return std::nullopt;
    }
    // Two leftover characters gain "==" and three gain "=": "QQ" becomes "QQ==", one byte, while
    // "QR" fails the comparison below. Empty text yields an empty array, not a failure.
    if (standard.size() % 4 == 1) return std::nullopt;
    while (standard.size() % 4 != 0) standard += '=';
    const auto result = QByteArray::fromBase64Encoding(standard, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    // Unused low bits of the last character must be zero, so one byte string
    // has exactly one spelling.
    if (QByteArray(result.decoded).toBase64() != standard) return std::nullopt;
    return result.decoded;
}

}  // namespace Base64Url
