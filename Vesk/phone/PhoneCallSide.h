#pragma once
#include "phone/HttpRequest.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// What the phone interface asks of the call it carries: `PhoneCall` answers,
// and a test may answer in its place.
class PhoneCallSide {
public:
    virtual ~PhoneCallSide() = default;

    virtual bool turnInProgress() const = 0;
    virtual void interrupt() = 0;
    virtual void forgetWhere(double seconds) = 0;
    // The keep-awake hold is taken.
    virtual bool holdsAwake() const = 0;
    virtual void releaseAwake() = 0;
    // The line an answered ring opens with, for the next greeting.
    virtual void setCallReason(std::optional<QString> reason) = 0;
    virtual void startCall() = 0;
    // The phone hung up: what was kept for it to fetch goes.
    virtual void endCall() = 0;
    // One of the call's own requests ("/talk/…").
    virtual QCoro::Task<HttpReply> handle(QString method, QString path, QMap<QString, QString> query,
                                          QByteArray body) = 0;
};
