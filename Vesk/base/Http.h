#pragma once
#include <QByteArray>
#include <QNetworkRequest>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// Requests over a caller's QNetworkAccessManager, awaited as QCoro flows. Every
// request has a time limit and a bound on the body it reads; a caller's flow may
// end while a request is out, so the request answers nothing once its scope is gone.
namespace Http {

struct Limits {
    int timeoutMs = 60000;
    qint64 maxBytes = 8 * 1024 * 1024;
};

// POSTs `body` and answers the reply's body, or nothing on a transport failure,
// a time-out, a body past the bound, or when `scope` (when given) goes meanwhile.
// The HTTP status is not examined.
QCoro::Task<std::optional<QByteArray>> post(QNetworkAccessManager* network, QNetworkRequest request, QByteArray body,
                                            Limits limits, QPointer<QObject> scope = nullptr);

}  // namespace Http
