#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <optional>

// A small HTTP peer on 127.0.0.1 for the tests: answers GET requests by path with a
// scripted status and body, cut short, or holds the connection open without answering.
class LoopbackHttp : public QObject {
public:
    struct Request {
        QByteArray method;
        QUrl url;  // path and query as sent
        QHash<QByteArray, QByteArray> headers;  // names in lower case
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        // Send only this many bytes of the body and close: a transfer that stops.
        std::optional<qsizetype> cutAfter = std::nullopt;
    };

    LoopbackHttp();
    quint16 port() const { return m_server.serverPort(); }
    QString base() const;  // "http://127.0.0.1:<port>"

    // Answers for paths starting with `prefix`; the longest prefix wins. Nothing: no answer ever.
    void answer(const QByteArray& prefix, std::optional<Reply> reply) { m_replies[prefix] = std::move(reply); }

    QList<Request> requests;

private:
    void read(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QByteArray, std::optional<Reply>> m_replies;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_held;
};
