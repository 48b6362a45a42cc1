/*
 * Sends requests and waits for their replies inside coroutines, either collecting the body in
 * memory or streaming it to a file. Both ways first tie the reply to a size bound, an optional
 * deadline and the caller's scope; each of these stops a transfer by aborting the reply, which
 * wakes the waiting flow. The flow then works out from shared flags and the reply's state why it
 * woke, so flags are set before the abort. Separately, a shared counter lets an owner's newer flow
 * outdate its older ones.
 */
#include "base/Http.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

namespace Http {

namespace {

// The reply is ours whatever happens to the flow, unless its manager went first.
struct Release {
    QPointer<QNetworkReply> reply;
    ~Release()
    {
        // Deferred, because the flow may be resuming from inside one of the reply's own signals.
        if (reply) reply->deleteLater();
    }
};

// Ends the reply when its whole time is up, however slowly its bytes still come.
std::unique_ptr<QObject> whole(QNetworkReply* reply, const Limits& limits)
{
    if (limits.wholeMs <= 0) return nullptr;
    const Later::Schedule schedule = limits.schedule ? limits.schedule : Later::mainQueue();
    // The caller holds the returned object until its flow ends; the QPointer covers a reply
    // deleted before the time is up.
    return schedule(limits.wholeMs, [reply = QPointer<QNetworkReply>(reply)] {
        if (reply && reply->isRunning()) reply->abort();
    });
}

// Aborts the reply once more than the bound has come, and with its scope.
std::shared_ptr<bool> bound(QNetworkReply* reply, qint64 maxBytes, QPointer<QObject> scope)
{
    auto tooLong = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes, tooLong](qint64 got, qint64) {
        // The flag goes up before abort(), which emits finished() and may resume the flow that
        // reads it. Exactly maxBytes is still allowed.
        if (got > maxBytes && !*tooLong) {
            *tooLong = true;
            reply->abort();
        }
    });
    if (scope) QObject::connect(scope, &QObject::destroyed, reply, &QNetworkReply::abort);
    return tooLong;
}

QCoro::Task<std::optional<QByteArray>> body(QPointer<QNetworkReply> reply, Limits limits, QPointer<QObject> scope)
{
    // Noted before the wait: afterwards a scope that was destroyed looks the same as one never
    // given.
    const bool scoped = !scope.isNull();
    Release owned{reply};
    const std::shared_ptr<bool> tooLong = bound(reply, limits.maxBytes, scope);
    const std::unique_ptr<QObject> deadline = whole(reply, limits);
    if (reply->isRunning()) co_await qCoro(reply.data()).waitForFinished();
    if (*tooLong && limits.over) *limits.over = true;
    if (!reply || (scoped && !scope) || *tooLong) co_return std::nullopt;
    if (reply->isRunning()) {
        reply->abort();
        co_return std::nullopt;
    }
    // An HTTP status the server chose is an answer; only a transfer that failed is none.
    const int error = int(reply->error());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt numbers errors from the content and the server from 201 up, below that network and proxy
    // failures. A 404 gives error 203 with status 404, so its body is returned; a time-out gives
    // error 5 and nothing, even if a 200 status had come.
    const bool answered = error == QNetworkReply::NoError || (status > 0 && error >= 200);
    if (!answered) co_return std::nullopt;
    const QByteArray bytes = reply->readAll();
    // Checked again on the actual bytes, in case no progress report showed the excess.
    if (bytes.size() > limits.maxBytes) {
        if (limits.over) *limits.over = true;
        co_return std::nullopt;
    }
    co_return bytes;
}

}  // namespace

QNetworkAccessManager* manager(QObject* owner)
{
    // Looked up by name among direct children, so another manager the owner may hold is not taken.
    // The owner must not be null.
    const QString name = QStringLiteral("vesk-http");
    if (auto* existing = owner->findChild<QNetworkAccessManager*>(name, Qt::FindDirectChildrenOnly)) return existing;
    auto* made = new QNetworkAccessManager(owner);
    made->setObjectName(name);
    return made;
}

QCoro::Task<std::optional<QByteArray>> post(QNetworkAccessManager* network, QNetworkRequest request, QByteArray body_,
                                            Limits limits, QPointer<QObject> scope)
{
    if (!network || (!scope.isNull() && !scope)) co_return std::nullopt;
    request.setTransferTimeout(limits.timeoutMs);
    co_return co_await body(network->post(request, body_), limits, scope);
}

QCoro::Task<std::optional<QByteArray>> get(QNetworkAccessManager* network, QNetworkRequest request, Limits limits,
                                           QPointer<QObject> scope)
{
    if (!network || (!scope.isNull() && !scope)) co_return std::nullopt;
    request.setTransferTimeout(limits.timeoutMs);
    co_return co_await body(network->get(request), limits, scope);
}

QCoro::Task<Saved> download(QNetworkAccessManager* network, QNetworkRequest request, QString path, Limits limits,
                            std::function<void(qint64)> progress, QPointer<QObject> scope)
{
    Saved saved;
    const bool scoped = !scope.isNull();
    if (!network || (scoped && !scope)) {
        saved.error = QStringLiteral("cancelled");
        co_return saved;
    }
    // Shared with the readyRead handler, which stays connected until the reply is deleted and so
    // can outlive this flow. Opening empties a file already at the path, before any request is
    // sent.
    auto file = std::make_shared<QFile>(path);
    // What is fetched is the user's: readable by them alone from the start.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner)) {
        saved.writeError = file->errorString();
        co_return saved;
    }
    request.setTransferTimeout(limits.timeoutMs);
    QPointer<QNetworkReply> reply = network->get(request);
    Release owned{reply};
    const std::shared_ptr<bool> tooLong = bound(reply, limits.maxBytes, scope);
    const std::unique_ptr<QObject> deadline = whole(reply, limits);
    auto writeFailed = std::make_shared<std::optional<QString>>();
    const auto drain = [r = reply.data(), file, writeFailed, progress] {
        const QByteArray chunk = r->readAll();
        // After a failed write, later chunks are read and dropped, so nothing is appended behind a
        // gap.
        if (chunk.isEmpty() || *writeFailed) return;
        if (file->write(chunk) != chunk.size()) {
            *writeFailed = file->errorString();
            r->abort();
            return;
        }
        // Reports the running total: chunks of 4000 and 2000 bytes report 4000, then 6000.
        if (progress) progress(file->size());
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    if (reply->isRunning()) co_await qCoro(reply.data()).waitForFinished();
    const auto fail = [&](const QString& why) {
        file->remove();
        saved.error = why;
        return saved;
    };
    if (!reply || (scoped && !scope)) co_return fail(QStringLiteral("cancelled"));
    if (reply->isRunning()) reply->abort();
    // Takes the bytes that arrived without a readyRead of their own being handled.
    drain();
    file->close();
    saved.bytes = file->size();
    // Comes before the transfer checks, since a failed write aborts the reply and would otherwise
    // be reported as a network error.
    if (*writeFailed) {
        file->remove();
        saved.writeError = **writeFailed;
        co_return saved;
    }
    if (*tooLong) co_return fail(QStringLiteral("more than %1 bytes").arg(limits.maxBytes));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A server that closes early can still end the reply without an error; a short body is a cut download.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // With a declared length of 1000 and 600 bytes saved the download is cut; without the header
    // this cannot be told.
    const bool cut = length.isValid() && saved.bytes < length.toLongLong();
    if (status != 0 && (status < 200 || status > 299)) co_return fail(QStringLiteral("HTTP status ") + QString::number(status));
    if (reply->error() != QNetworkReply::NoError) co_return fail(reply->errorString());
    if (cut) co_return fail(QStringLiteral("the connection closed after %1 of %2 bytes").arg(saved.bytes).arg(length.toLongLong()));
    saved.ok = true;
    co_return saved;
}

Flows::Ticket Flows::begin(QObject* owner)
{
    Ticket ticket;
    ticket.m_owner = owner;
    ticket.m_current = m_current;
    // The first flow gets 1, the second 2; the first ticket then compares 2 with its 1 and answers
    // false.
    ticket.m_mine = ++*m_current;
    return ticket;
}

}  // namespace Http
