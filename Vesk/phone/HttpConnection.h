#pragma once
#include "phone/HttpListener.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

// One accepted connection of an HttpListener: reads the head, asks the gate
// how much body it may read, reads that, has the request answered, writes the
// reply and closes.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(int fd, QHostAddress peer, HttpListener* listener);
    ~HttpConnection() override;

    const QHostAddress& peer() const { return m_peer; }
    // Still waiting for its head or for a body nobody vouched for, or answered
    // already and only reading what the client still sends.
    bool mayMakeWay() const
    {
        return m_stage == Stage::head || m_stage == Stage::lingering || (m_stage == Stage::body && !m_known);
    }
    // Closes at once, without a reply.
    void finish();

private:
    enum class Stage { head, body, answering, lingering };
    void readable();
    void writable();
    void headDone(qsizetype end, bool peerDone);
    void bodyRead(bool peerDone);
    void respond(HttpRequest request);
    QCoro::Task<> answer(HttpRequest request);
    void send(const QByteArray& bytes);
    void linger();
    void setBuffer(QByteArray bytes);
    void count();

    int m_fd = -1;
    QHostAddress m_peer;
    QPointer<HttpListener> m_listener;
    HttpListener::Route m_route;
    HttpListener::Gate m_gate;
    Later::Schedule m_schedule;
    QSocketNotifier m_read;
    QSocketNotifier m_write;
    QByteArray m_buffer;
    qint64 m_counted = 0;     // this connection's part of HttpListener::buffered()
    QByteArray m_out;
    qsizetype m_sent = 0;
    Stage m_stage = Stage::head;
    bool m_known = false;
    QString m_head;
    qsizetype m_bodyStart = 0;
    qint64 m_bodyLength = 0;
    bool m_large = false;     // a large request or reply passed through: give the memory back at the end
    std::unique_ptr<QObject> m_timer;
};
