#pragma once
#include "base/Later.h"
#include "phone/HttpAdmission.h"

#include <QTcpServer>
#include <memory>

// One listening socket of the local server: one request per connection,
// answered by `route` and closed. The sockets are read by hand rather than
// through QTcpSocket, so a client that half-closes after its request still
// gets the answer. Each newcomer goes to the admission, which says when it is
// read and answered; while it has no room, newcomers stay with the system.
class HttpListener : public QTcpServer {
    Q_OBJECT
public:
    using Route = HttpRoute;
    using Gate = HttpGate;

    // Connections the system holds for us until they are taken in (as many as it allows).
    static constexpr int backlog = 4096;
    // Newcomers taken in one turn of the event loop at most: clients told to come
    // back and coming back at once would otherwise keep it taking them in forever.
    static constexpr int acceptBatch = 64;

    explicit HttpListener(Route route, Later::Schedule schedule = Later::mainQueue(), QObject* parent = nullptr);
    ~HttpListener() override;

    // Every request is admitted with the whole body limit unless a gate is set.
    void setGate(Gate gate) { m_admission->setGate(std::move(gate)); }

    // Connections being read or answered, and those waiting their turn.
    int open() const { return m_admission->open(); }
    int waiting() const { return m_admission->waiting(); }
    // Strangers' requests read and waiting for their answer.
    int unanswered() const { return m_admission->unanswered(); }

Q_SIGNALS:
    void closed();                      // a connection ended
    void collected(qsizetype bytes);    // a connection's request so far, after each read

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void accepting();

    Later::Schedule m_schedule;
    HttpAdmission* m_admission;
    std::unique_ptr<QObject> m_retry;
    int m_accepted = 0;  // newcomers taken in this turn
};
