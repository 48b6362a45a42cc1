#pragma once
#include <QJsonObject>
#include <QString>
#include <optional>

// What the phone interface asks of the relay: `Broker` answers.
class PhoneRelay {
public:
    virtual ~PhoneRelay() = default;

    // Admits a phone's relay identity for a paired device.
    virtual bool admit(const QString& identity, const QString& key, const QString& deviceId) = 0;
    virtual void forget(const QString& deviceId) = 0;
    // This computer's route through the relay, when it has one.
    virtual std::optional<QJsonObject> route() = 0;
    // Sends the relay who may reach this computer.
    virtual void pushPolicy() = 0;
    virtual void start() = 0;
};
