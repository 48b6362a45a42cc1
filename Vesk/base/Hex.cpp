/*
 * Turns bytes into lower-case hex text and tests text digit by digit; an odd number of digits
 * still passes the test.
 */
#include "base/Hex.h"

#include <QByteArray>

namespace Hex {

QString encode(QByteArrayView bytes)
{
    return QString::fromLatin1(QByteArray(bytes.data(), bytes.size()).toHex());
}

bool isHex(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))) return false;
    }
    return true;
}

}  // namespace Hex
