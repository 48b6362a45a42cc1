#pragma once
#include "base/Later.h"
#include "phone/HttpRequest.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class HttpConnection;

// One listening socket of the local server: one request per connection,
// answered by `route` and closed. The sockets are read by hand rather than
// through QTcpSocket, so a client that half-closes after its request still
// gets the answer. Limits the design left open: a connection that has not
// sent its whole head within 30 s or its body within 120 s is closed without a
// reply, and at most 32 connections are served at once (more are closed at once).
class HttpListener : public QTcpServer {
    Q_OBJECT
public:
    using Route = std::function<QCoro::Task<HttpReply>(HttpRequest)>;

    explicit HttpListener(Route route, Later::Schedule schedule = Later::mainQueue(), QObject* parent = nullptr);
    ~HttpListener() override;

    // Connections accepted and not yet closed.
    int open() const { return m_open; }

    static constexpr int maxConnections = 32;
    static constexpr int headMs = 30'000;
    static constexpr int bodyMs = 120'000;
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
    void ended();

    Route m_route;
    Later::Schedule m_schedule;
    int m_open = 0;
};
