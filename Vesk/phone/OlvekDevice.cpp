/*
 * Turns one paired phone into a JSON object and back. Reading refuses the whole record when a
 * known key has the wrong type and ignores keys it doesn't know; absent optional fields are left
 * out on writing and read back as absent.
 */
#include "phone/OlvekDevice.h"

QJsonObject OlvekDevice::toJson() const
{
    QJsonObject object{
        {QStringLiteral("device_id"), device_id},     {QStringLiteral("token_sha256"), token_sha256},
        {QStringLiteral("device_name"), device_name}, {QStringLiteral("paired_at"), paired_at},
        {QStringLiteral("last_seen"), last_seen},
    };
    if (voip) object.insert(QStringLiteral("voip"), *voip);
    if (voip_env) object.insert(QStringLiteral("voip_env"), *voip_env);
    return object;
}

std::optional<OlvekDevice> OlvekDevice::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    // A missing key reads as undefined, so missing and wrongly typed values both come back as
    // nothing.
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = object.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    const auto number = [&](const char* key) -> std::optional<double> {
        const QJsonValue v = object.value(QLatin1String(key));
        return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
    };
    // Nothing is returned for an absent value and for a wrong type alike; bad tells them apart. It
    // is never set back to false, so one flag serves both calls: "voip": null reads as absent,
    // "voip": 5 refuses the record.
    const auto optionalText = [&](const char* key, bool* bad) -> std::optional<QString> {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        if (!v.isString()) *bad = true;
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    OlvekDevice device;
    const auto id = text("device_id");
    const auto hash = text("token_sha256");
    const auto name = text("device_name");
    const auto paired = number("paired_at");
    const auto seen = number("last_seen");
    // Tests presence, not content: a paired_at of 0 or an empty name passes.
    if (!id || !hash || !name || !paired || !seen) return std::nullopt;
    bool bad = false;
    device.device_id = *id;
    device.token_sha256 = *hash;
    device.device_name = *name;
    device.paired_at = *paired;
    device.last_seen = *seen;
    device.voip = optionalText("voip", &bad);
    device.voip_env = optionalText("voip_env", &bad);
    if (bad) return std::nullopt;
    return device;
}
