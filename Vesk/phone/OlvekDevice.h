#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// One paired phone as the registry keeps it. Only a hash of its bearer token
// is kept; the JSON keys are the field names.
struct OlvekDevice {
    QString device_id;     // a lower-case UUID made at pairing
    QString token_sha256;  // 64 lower-case hex characters
    QString device_name;   // at most 64 characters
    double paired_at = 0;  // Unix seconds
    double last_seen = 0;
    std::optional<QString> voip;      // push token, lower-case hex
    std::optional<QString> voip_env;  // "development" or "production", set exactly with voip

    bool operator==(const OlvekDevice&) const = default;

    // voip and voip_env are left out while absent.
    QJsonObject toJson() const;
    // Nothing when a required key is missing or any key has the wrong type.
    static std::optional<OlvekDevice> fromJson(const QJsonValue& value);
};
