#pragma once
#include "phone/HttpRequest.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// What the phone interface asks of the relay, the iCloud pairing record, the
// ringer, the push service and the call side. `notBuilt()` answers as if each
// were off (no relay identity accepted, no iCloud code, no ring, no key file;
// the call side answers 404) and logs "<what>: not built in" once; the live
// phone interface has every member filled by those parts, and tests replace
// single members.
struct PhoneHooks {
    // The relay (the phone's relay identity, the Mac's route, the admission policy).
    std::function<bool(const QString& identity, const QString& key, const QString& deviceId)> registerRelay;
    std::function<void(const QString& deviceId)> forgetRelay;
    std::function<std::optional<QJsonObject>()> relayRoute;
    std::function<void()> pushPolicy;
    std::function<void()> startRelay;

    // The code published in the user's iCloud record, and its use.
    struct Code {
        QString value;
        QDateTime exp;
    };
    std::function<std::optional<Code>()> icloudCode;
    std::function<void()> icloudUsed;

    // The ringer: a declined or missed ring, and the opening line kept for an answered one.
    std::function<void(const QString& callId, const QString& deviceId, const QString& why)> ringDeclined;
    std::function<std::optional<QString>(const QString& callId, const QString& deviceId)> ringAnswered;

    // The push provider's key file.
    std::function<std::optional<QString>()> pushKeyFile;

    // The call side: its state and operations, and its own routes ("/talk/…").
    std::function<bool()> turnInProgress;
    std::function<void()> interrupt;
    std::function<void(int seconds)> forgetWhere;
    std::function<bool()> awake;
    std::function<void()> releaseAwake;
    std::function<void(std::optional<QString> reason)> setCallReason;
    std::function<void()> startCall;
    std::function<QCoro::Task<HttpReply>(QString method, QString path, QMap<QString, QString> query, QByteArray body)> talk;

    // Every member answering as described above.
    static PhoneHooks notBuilt();
};
