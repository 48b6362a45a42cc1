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

// A small HTTP peer on 127.0.0.1 for the tests: answers requests (GET, or POST with
// a body) by path with a scripted status and body, cut short, or holds the
// connection open without answering. Every request is recorded with its body.
class LoopbackHttp : public QObject {
public:
    struct Request {
        QByteArray method;
        QUrl url;  // path and query as sent
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        // Send only this many bytes of the body and close: a transfer that stops.
        std::optional<qsizetype> cutAfter = std::nullopt;
        // Send the head and then one byte of the body at each drip(): a reply that trickles.
        bool trickle = false;
    };

    LoopbackHttp();
    quint16 port() const { return m_server.serverPort(); }
    QString base() const;  // "http://127.0.0.1:<port>"

    // Answers for paths starting with `prefix`; the longest prefix wins. Nothing: no answer ever.
    void answer(const QByteArray& prefix, std::optional<Reply> reply) { m_replies[prefix] = std::move(reply); }

    // Answers for paths starting with `prefix`, one per request in turn; when they
    // are used up, the answer set with answer() (or none: held) takes over.
    void answerInTurn(const QByteArray& prefix, const QList<std::optional<Reply>>& replies)
    {
        m_turns[prefix] += replies;
    }
    // Runs the event loop until `count` requests have come in all, at most `limitMs`.
    bool waitForRequests(qsizetype count, int limitMs = 20000);
    // The requests whose path ends with `suffix`.
    QList<Request> requestsTo(const QByteArray& suffix) const;
    // Drops every held connection, so their clients see the peer close.
    void releaseHeld();
    // One more byte of each trickling reply.
    void drip();

    QList<Request> requests;

private:
    void read(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QByteArray, std::optional<Reply>> m_replies;
    QHash<QByteArray, QList<std::optional<Reply>>> m_turns;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_held;
    struct Trickle {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };
    QList<Trickle> m_trickles;
};
