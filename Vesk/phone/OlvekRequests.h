#pragma once
#include "phone/HttpRequest.h"
#include "phone/OlvekDevice.h"
#include "phone/PhoneCallSide.h"
#include "phone/PhonePairCode.h"
#include "phone/PhoneRelay.h"
#include "phone/PhoneRinger.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class OlvekPairing;

// The phone's HTTP interface under "/olvek/": pairing, hello, the persona,
// push and relay registration, and the call's requests handed to the call.
class OlvekRequests : public QObject {
public:
    // The paired phones and the parts beside the interface, as the requests use them.
    class Phones {
    public:
        virtual ~Phones() = default;
        virtual std::optional<OlvekDevice> deviceFor(const std::optional<QString>& bearer) const = 0;
        virtual void seen(const QString& deviceId) = 0;
        virtual void add(const OlvekDevice& device) = 0;
        virtual void remove(const OlvekDevice& device) = 0;
        virtual void setPush(const std::optional<QString>& token, const std::optional<QString>& env,
                             const QString& deviceId) = 0;
        virtual PhoneRelay& relay() const = 0;
        virtual PhoneRinger& ringer() const = 0;
        virtual PhonePairCode& pairCode() const = 0;
        virtual PhoneCallSide& callSide() const = 0;
    };

    OlvekRequests(Phones& phones, OlvekPairing& pairing);

    // One request of the phone: the reply (status, content type, body).
    QCoro::Task<HttpReply> handle(QString method, QString path, QMap<QString, QString> query,
                                  std::optional<QString> bearer, QByteArray body);

private:
    QCoro::Task<HttpReply> pair(QByteArray body);
    QCoro::Task<HttpReply> hello();
    HttpReply avatar() const;
    HttpReply relayIdentity(const QByteArray& body, const OlvekDevice& device);
    HttpReply push(const QByteArray& body, const OlvekDevice& device);
    QCoro::Task<HttpReply> call(QString method, QString path, QMap<QString, QString> query, QByteArray body,
                                OlvekDevice device);

    Phones& m_phones;
    OlvekPairing& m_pairing;
};
