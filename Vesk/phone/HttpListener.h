#pragma once
#include "base/Later.h"
#include "phone/HttpRequest.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class HttpConnection;

// One listening socket of the local server: one request per connection,
// answered by `route` and closed. The sockets are read by hand rather than
// through QTcpSocket, so a client that half-closes after its request still
// gets the answer.
//
// Peers may be hostile and need no token to connect, so every resource is
// bounded: a head must come within `headMs`, a body within a time that grows
// with its length; at most `maxConnections` are open, `perAddress` of them
// from one address, and a newcomer takes the place of the oldest connection
// still waiting for its head (or for a body nobody vouched for). Whether a
// body is read at all is decided from the head alone (`Gate`), so a stranger's
// large post is answered before its body is read, and the bodies held over
// all connections of the process stay under `maxBuffered`.
class HttpListener : public QTcpServer {
    Q_OBJECT
public:
    using Route = std::function<QCoro::Task<HttpReply>(HttpRequest)>;
    // What a request may send after its head, from the head alone.
    struct Admission {
        qint64 body = HttpRequest::bodyLimit;  // bytes of body read at most; a longer one is not read at all
        bool known = false;                    // a paired client: never makes way for a newcomer
    };
    using Gate = std::function<Admission(const HttpRequest& head)>;

    explicit HttpListener(Route route, Later::Schedule schedule = Later::mainQueue(), QObject* parent = nullptr);
    ~HttpListener() override;

    // Every request is admitted with the whole body limit unless a gate is set.
    void setGate(Gate gate) { m_gate = std::move(gate); }

    // Connections accepted and not yet closed.
    int open() const { return int(m_connections.size()); }
    // Bytes the connections of every listener hold right now (heads, bodies, reserved room).
    static qint64 buffered();

    static constexpr int maxConnections = 32;
    static constexpr int perAddress = 16;
    static constexpr int headMs = 5'000;
    // A body gets this long, plus a second for every `bodyRate` bytes it announced.
    static constexpr int bodyBaseMs = 10'000;
    static constexpr qint64 bodyRate = 64 * 1024;
    static int bodyMs(qint64 length);
    // Bodies held over all connections: the largest one plus some room for the rest.
    static constexpr qint64 maxBuffered = HttpRequest::bodyLimit + 8 * 1024 * 1024;
    // After the reply, what the client still sends is read and dropped for this
    // long, so closing with unread bytes does not reset the connection before
    // the client has the reply.
    static constexpr int lingerMs = 2'000;

Q_SIGNALS:
    void closed();                      // a connection ended
    void collected(qsizetype bytes);    // a connection's request so far, after each read

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class HttpConnection;
    void ended(HttpConnection* connection);
    // Closes the oldest connection that may make way (of `address` when given); false when none may.
    bool evict(const std::optional<QHostAddress>& address);

    Route m_route;
    Gate m_gate;
    Later::Schedule m_schedule;
    QList<HttpConnection*> m_connections;  // oldest first
};
