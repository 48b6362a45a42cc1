#pragma once
// What the local server's tests share: an echoing route, a served listener on the fake
// clock, and the process's resident memory.
#include "phone/HttpListener.h"
#include "phone/HttpRequest.h"
#include "support/ClockTimers.h"
#include "support/FakeClock.h"

#include "LoopClient.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

namespace listenertest {

inline qint64 residentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Answers with the fields it was given, so a test sees what the parser made of the bytes.
inline QCoro::Task<HttpReply> echo(HttpRequest request)
{
    QJsonObject query;
    for (auto it = request.query.cbegin(); it != request.query.cend(); ++it) query.insert(it.key(), it.value());
    QJsonObject fields{{"method", request.method}, {"path", request.path}, {"query", query},
                       {"body", QString::fromLatin1(request.body.toBase64())}, {"size", int(request.body.size())}};
    if (request.bearer) fields.insert("bearer", *request.bearer);
    co_return HttpReply{200, QStringLiteral("application/json"), QJsonDocument(fields).toJson(QJsonDocument::Compact)};
}

inline QJsonObject echoed(const LoopClient& client)
{
    return QJsonDocument::fromJson(client.body()).object();
}

struct Served {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
    ClockTimers timers{clock};
    std::unique_ptr<HttpListener> listener;

    explicit Served(HttpListener::Route route = echo)
    {
        listener = std::make_unique<HttpListener>(std::move(route), timers.schedule());
        EXPECT_TRUE(listener->listen(QHostAddress::LocalHost, 0));
    }
    quint16 port() const { return listener->serverPort(); }
    bool waitOpen(int n)
    {
        return QTest::qWaitFor([&] { return listener->open() == n; }, 30000);
    }
};

}  // namespace listenertest
