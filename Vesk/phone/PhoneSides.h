#pragma once
#include "phone/PhoneCallSide.h"
#include "phone/PhonePairCode.h"
#include "phone/PhoneRelay.h"
#include "phone/PhoneRinger.h"

// The parts beside the phone interface that it asks things of. An empty side
// means the process's own part, made when first asked (the relay, the ringer,
// the cloud pairing record, the call); `off()` answers as if each were not
// built in: no relay identity admitted, no cloud code, no ring, no key file,
// and 404 for the call's requests, logging "<what>: not built in" once.
struct PhoneSides {
    PhoneRelay* relay = nullptr;
    PhoneRinger* ringer = nullptr;
    PhonePairCode* pairCode = nullptr;
    PhoneCallSide* call = nullptr;

    static PhoneSides off();

    // The answers of `off()`; a test derives from one to answer a single thing.
    class OffRelay : public PhoneRelay {
    public:
        bool admit(const QString& identity, const QString& key, const QString& deviceId) override;
        void forget(const QString& deviceId) override;
        std::optional<QJsonObject> route() override;
        void pushPolicy() override;
        void start() override;
    };
    class OffRinger : public PhoneRinger {
    public:
        std::optional<QString> answered(const QString& callId, const QString& deviceId) override;
        void declined(const QString& callId, const QString& deviceId, const QString& why) override;
        std::optional<QString> keyFile() const override;
    };
    class OffPairCode : public PhonePairCode {
    public:
        std::optional<Code> code() const override;
        void used() override;
    };
    class OffCall : public PhoneCallSide {
    public:
        bool turnInProgress() const override;
        void interrupt() override;
        void forgetWhere(double seconds) override;
        bool holdsAwake() const override;
        void releaseAwake() override;
        void setCallReason(std::optional<QString> reason) override;
        void startCall() override;
        void endCall() override {}
        QCoro::Task<HttpReply> handle(QString method, QString path, QMap<QString, QString> query,
                                      QByteArray body) override;
    };
};
