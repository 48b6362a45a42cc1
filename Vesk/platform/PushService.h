#pragma once
#include "platform/Service.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

// The transport of the push service: one POST with the caller's headers, over
// HTTP/2 with TLS for an https address. The reply is read within a time limit
// and up to a size bound, so a stalled or endless server costs nothing more.
class PushService : public Service<PushService> {
public:
    static std::unique_ptr<PushService> makeNative();

    struct Request {
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;  // set in this order
        QByteArray body;
        int timeoutMs = 15000;
        qint64 maxBytes = 64 * 1024;
    };
    struct Reply {
        std::optional<QString> failure;  // the transport failed: why, as the system says it
        int status = 0;                  // 0 when the reply carried no HTTP status
        QByteArray body;                 // at most maxBytes
    };

    virtual QCoro::Task<Reply> post(Request request) = 0;
};
