/*
 * Converts a turn to a JSON object and back, refusing the whole object when a field is missing or
 * has the wrong type.
 */
#include "telegram/Incoming.h"

#include <QUrl>

namespace Telegram {

QJsonObject Incoming::toJson() const
{
    QJsonObject o{{"text", text}, {"spoken", spoken}, {"language", language}, {"recognizer", recognizer}};
    if (image) o.insert("image", QString::fromUtf8(QUrl::fromLocalFile(*image).toEncoded()));
    return o;
}

std::optional<Incoming> Incoming::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    if (!o.value("text").isString() || !o.value("spoken").isBool() || !o.value("language").isString()
        || !o.value("recognizer").isString())
        return std::nullopt;
    Incoming turn{o.value("text").toString(), o.value("spoken").toBool(), o.value("language").toString(),
                  o.value("recognizer").toString(), std::nullopt};
    if (o.contains("image")) {
        const QUrl url(o.value("image").toString());
        // An "image" that isn't a string becomes an empty URL, which isn't a local file, so it is
        // refused too.
        if (!url.isLocalFile()) return std::nullopt;
        turn.image = url.toLocalFile();
    }
    return turn;
}

}  // namespace Telegram
