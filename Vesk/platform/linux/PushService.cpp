/*
 * Sends one POST per call and gives back the status and body, or a failure text. post() is a
 * coroutine that starts the request, waits for it to finish and then reads the result. A timer and
 * a size check can abort the reply, which ends the wait as well; shared flags tell afterwards
 * which of them did it.
 */
#include "platform/PushService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

class NetworkPush final : public PushService {
public:
    QCoro::Task<Reply> post(Request request) override
    {
        Reply out;
        QNetworkRequest wire(request.url);
        // h2 is chosen by ALPN on TLS; a plain-text address (a local test peer) speaks HTTP/1.1.
        wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
        for (const auto& [name, value] : std::as_const(request.headers)) wire.setRawHeader(name, value);
        // Held weakly, because the reply can be destroyed during the wait, for example along with
        // the manager that owns it.
        QPointer<QNetworkReply> reply = network().post(wire, request.body);
        auto tooLong = std::make_shared<bool>(false);
        auto timedOut = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [r = reply.data(), max = request.maxBytes, tooLong](qint64 got, qint64) {
            if (got > max && !*tooLong) {
                *tooLong = true;
                r->abort();
            }
        });
        auto* limit = new QTimer(reply);
        limit->setSingleShot(true);
        QObject::connect(limit, &QTimer::timeout, reply, [r = reply.data(), timedOut] {
            *timedOut = true;
            r->abort();
        });
        limit->start(request.timeoutMs);
        // A reply that has already finished does not signal again, and waiting for it would never
        // end.
        if (reply->isRunning()) co_await qCoro(reply.data(), &QNetworkReply::finished);
        if (!reply) {
            out.failure = QStringLiteral("the request was cancelled");
            co_return out;
        }
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The flags come first, since abort() leaves an error of its own on the reply. A 404 also
        // sets error(), but it has a status and so is returned as an answer with its body.
        if (*timedOut) out.failure = QStringLiteral("The request timed out.");
        else if (*tooLong) out.failure = QStringLiteral("the reply was longer than %1 bytes").arg(request.maxBytes);
        else if (reply->error() != QNetworkReply::NoError && status == 0) out.failure = reply->errorString();
        if (out.failure) co_return out;
        out.status = status;
        // One byte beyond the limit is enough to show an overrun: with a limit of 4096, reading
        // 4097 bytes is a failure and 4096 pass.
        out.body = reply->read(request.maxBytes + 1);
        if (out.body.size() > request.maxBytes) {
            out.failure = QStringLiteral("the reply was longer than %1 bytes").arg(request.maxBytes);
            out.body.clear();
            out.status = 0;
        }
        co_return out;
    }

private:
    QNetworkAccessManager& network()
    {
        if (!m_network) {
            m_network = std::make_unique<QNetworkAccessManager>();
            // The reply has to outlive its finished signal, as post() reads it after that and
            // deletes it itself.
            m_network->setAutoDeleteReplies(false);
        }
        return *m_network;
    }

    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace

std::unique_ptr<PushService> PushService::makeNative() { return std::make_unique<NetworkPush>(); }
