#pragma once
#include "phone/HttpListener.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <optional>

// One accepted connection of an HttpListener: reads the head, asks the gate
// how much body it may read, reads that, has the request answered, writes the
// reply and closes.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // `heard`: when the client was last heard of (it connected), in ms on the program's clock.
    HttpConnection(int fd, QHostAddress peer, qint64 heard, HttpListener* listener);
    ~HttpConnection() override;

    const QHostAddress& peer() const { return m_peer; }
    // The gate vouched for its head.
    bool known() const { return m_known; }
    // Answered already and only reading what the client still sends; or waiting
    // for its head or for a body nobody vouched for, with nothing heard for `silentMs`.
    bool mayMakeWay(qint64 now, qint64 silentMs) const
    {
        if (m_stage == Stage::lingering) return true;
        const bool waiting = m_stage == Stage::head || (m_stage == Stage::body && !m_known);
        return waiting && now - m_heard >= silentMs;
    }
    // Reads what the client has sent by now, without waiting for the event loop.
    void readReady();
    // What the client sent before the connection had its place.
    void received(const QByteArray& bytes);
    // Closes at once, without a reply.
    void finish();
    // A stranger's request read earlier: answered now.
    void answerLater();

private:
    enum class Stage { head, body, answering, lingering };
    void readable();
    void take(const char* bytes, qsizetype size);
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
    qint64 m_heard = 0;
    QString m_head;
    qsizetype m_bodyStart = 0;
    qint64 m_bodyLength = 0;
    bool m_large = false;     // a large request or reply passed through: give the memory back at the end
    std::unique_ptr<QObject> m_timer;
    std::optional<HttpRequest> m_pending;  // a stranger's request waiting for its turn to be answered
};
