#include "base/Http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

namespace Http {

QCoro::Task<std::optional<QByteArray>> post(QNetworkAccessManager* network, QNetworkRequest request, QByteArray body,
                                            Limits limits, QPointer<QObject> scope)
{
    const bool scoped = !scope.isNull();
    if (!network || (scoped && !scope)) co_return std::nullopt;
    request.setTransferTimeout(limits.timeoutMs);
    QPointer<QNetworkReply> reply = network->post(request, body);
    // The reply is ours whatever happens to the flow, unless its manager went first.
    struct Release {
        QPointer<QNetworkReply> reply;
        ~Release()
        {
            if (reply) reply->deleteLater();
        }
    } owned{reply};
    auto tooLong = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [r = reply.data(), limits, tooLong](qint64 got, qint64) {
        if (got > limits.maxBytes && !*tooLong) {
            *tooLong = true;
            r->abort();
        }
    });
    if (scoped) QObject::connect(scope, &QObject::destroyed, reply, &QNetworkReply::abort);
    if (reply->isRunning()) co_await qCoro(reply.data()).waitForFinished();
    if (!reply || (scoped && !scope) || *tooLong) co_return std::nullopt;
    if (reply->isRunning()) {
        reply->abort();
        co_return std::nullopt;
    }
    // An HTTP status the server chose is an answer; only a transfer that failed is none.
    const int error = int(reply->error());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answered = error == QNetworkReply::NoError || (status > 0 && error >= 200);
    if (!answered) co_return std::nullopt;
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > limits.maxBytes) co_return std::nullopt;
    co_return bytes;
}

}  // namespace Http
