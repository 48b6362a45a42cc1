#pragma once
#include "phone/HttpRequest.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// What the phone is told about this computer and in replies: JSON bodies and
// errors, the persona, the version, the computer's name.
class OlvekReply {
public:
    static HttpReply json(const QJsonObject& object, int status = 200);
    static HttpReply error(int status, const QString& code, const std::optional<QString>& message = std::nullopt);
    // The persona as the phone shows it: name, look, avatar route, last change.
    static QJsonObject mirelJSON();
    // The short version, or "dev".
    static QString version();
    // This computer's name for display, else "Mac".
    static QString macName();
    static QString callsOff();
};
