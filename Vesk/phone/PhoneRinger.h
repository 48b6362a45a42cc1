#pragma once
#include <QString>
#include <optional>

// What the phone interface asks of the ringer and the push key: `Ring` answers.
class PhoneRinger {
public:
    virtual ~PhoneRinger() = default;

    // Closes the pending ring: the line the call opens with, if one was pending.
    virtual std::optional<QString> answered(const QString& callId, const QString& deviceId) = 0;
    virtual void declined(const QString& callId, const QString& deviceId, const QString& why) = 0;
    // The push provider's key file; without one this computer cannot ring.
    virtual std::optional<QString> keyFile() const = 0;
};
