#pragma once
#include "base/Later.h"
#include "phone/HttpRequest.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Answers a request.
using HttpRoute = std::function<QCoro::Task<HttpReply>(HttpRequest)>;
// What a request may send after its head, from the head alone.
struct HttpPass {
    qint64 body = HttpRequest::bodyLimit;  // bytes of body read at most; a longer one is not read at all
    bool known = false;                    // a paired client: never makes way for a newcomer
};
using HttpGate = std::function<HttpPass(const HttpRequest& head)>;

// One accepted connection of the local server: reads the head, asks the gate
// how much body it may read, reads that, has the request answered, writes the
// reply and closes. When it is read and answered is up to `Turns`, whoever let
// it in.
//
// A head must come within `headMs`, a body within a time that grows with its
// length; the bodies held over all connections of the process stay under
// `maxBuffered`.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // What a connection asks of whoever let it in.
    class Turns {
    public:
        // A stranger's request is read: `answerNow` when its turn comes.
        virtual void later(HttpConnection* connection) = 0;
        // The reply is out: its place may go to another.
        virtual void answered(HttpConnection* connection) = 0;
        // Closed; deleted once the loop is back.
        virtual void ended(HttpConnection* connection) = 0;
        // Its request so far, after each read.
        virtual void progress(qsizetype bytes) = 0;

    protected:
        ~Turns() = default;
    };

    // Where a connection that stepped back stands: its socket and what it sent.
    struct Parted {
        int fd = -1;
        QByteArray bytes;
        qint64 since = 0;
        qint64 heard = 0;
    };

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
    // Bytes the connections of the process hold right now (heads, bodies, reserved room).
    static qint64 buffered();

    // `since`: when the client came; `heard`: when it last sent something, in ms on the program's clock.
    HttpConnection(int fd, QHostAddress peer, qint64 since, qint64 heard, Turns* turns, HttpRoute route, HttpGate gate,
                   Later::Schedule schedule, QObject* parent);
    ~HttpConnection() override;

    const QHostAddress& peer() const { return m_peer; }
    // The gate vouched for its head.
    bool known() const { return m_known; }
    // Answered already and only reading what the client still sends.
    bool lingering() const { return m_stage == Stage::lingering; }
    // Still without a whole head, nothing heard for `silentMs`.
    bool unheard(qint64 now, qint64 silentMs) const { return m_stage == Stage::head && now - m_heard >= silentMs; }
    // Reading a body nobody vouched for, nothing heard for `silentMs`.
    bool stalled(qint64 now, qint64 silentMs) const
    {
        return m_stage == Stage::body && !m_known && now - m_heard >= silentMs;
    }
    // Reads what the client has sent by now, without waiting for the event loop.
    void readReady();
    // What the client sent before the connection had its place.
    void received(const QByteArray& bytes);
    // Closes at once, without a reply.
    void finish();
    // A stranger's request read earlier: answered now.
    void answerNow();
    // Answers "busy" (503, come back later) whatever it sent, and lingers.
    void refuse();
    // Gives its socket and what it sent back, without a word to the client;
    // only while its head is still coming. Deleted once the loop is back.
    Parted stepBack();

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
    Turns* m_turns;
    HttpRoute m_route;
    HttpGate m_gate;
    Later::Schedule m_schedule;
    QSocketNotifier m_read;
    QSocketNotifier m_write;
    QByteArray m_buffer;
    qint64 m_counted = 0;     // this connection's part of buffered()
    QByteArray m_out;
    qsizetype m_sent = 0;
    Stage m_stage = Stage::head;
    bool m_known = false;
    qint64 m_since = 0;
    qint64 m_heard = 0;
    QString m_head;
    qsizetype m_bodyStart = 0;
    qint64 m_bodyLength = 0;
    bool m_large = false;     // a large request or reply passed through: give the memory back at the end
    std::unique_ptr<QObject> m_timer;
    std::optional<HttpRequest> m_pending;  // a stranger's request waiting for its turn to be answered
};
