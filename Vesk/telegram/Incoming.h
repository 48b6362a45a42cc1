#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace Telegram {

// One turn waiting to be answered.
struct Incoming {
    QString text;
    bool spoken = false;
    QString language = QStringLiteral("en");
    QString recognizer;
    std::optional<QString> image;  // the photo's absolute path

    QJsonObject toJson() const;
    static std::optional<Incoming> fromJson(const QJsonValue& value);
    bool operator==(const Incoming&) const = default;
};

}  // namespace Telegram
