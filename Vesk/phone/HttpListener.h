#pragma once
#include "base/Later.h"
#include "phone/HttpRequest.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>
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
// with its length; at most `maxConnections` are read at once, `perAddress` of
// them from one address. A newcomer past those waits its turn in a queue
// (bounded too), where what it sends is read as it comes, up to `waitingBytes`.
// One whose whole head has come is let in at once, in the place of one that
// has not (or is only reading a body nobody vouched for, or was answered
// already), so a request that is all there is answered at once however many
// slow or idle clients wait. The others are let in as soon as a connection
// ends, has been answered, or has been silent for `silentMs` while waiting
// for its head (or for a body nobody vouched for). So many clients at once are
// all served in turn, and idle or slow ones hold a place no longer than that.
// Whether a body is read at all is decided from the head alone (`Gate`), so a
// stranger's large post is answered before its body is read, and the bodies
// held over all connections of the process stay under `maxBuffered`.
//
// A request the gate vouches for (a paired phone's) goes ahead of everyone: it
// has places of its own, is let in as soon as its head is whole, and is answered
// at once. Strangers' requests are answered `strangerBatch` at a time, one batch
// a turn of the event loop, so however many wait, a paired phone's request waits
// for one batch at most.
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

    // Connections being read or answered, and those waiting their turn.
    int open() const { return int(m_connections.size()); }
    int waiting() const { return int(m_waiting.size()); }
    // Strangers' requests read and waiting for their answer.
    int unanswered() const { return int(m_later.size()); }
    // Bytes the connections of every listener hold right now (heads, bodies, reserved room).
    static qint64 buffered();

    static constexpr int maxConnections = 32;
    static constexpr int perAddress = 16;
    // Places for requests the gate vouches for, besides those.
    static constexpr int maxKnown = 32;
    // Strangers' requests answered in one turn of the event loop.
    static constexpr int strangerBatch = 32;
    // Newcomers of which nothing has come yet, kept past a full queue until their head tells.
    static constexpr int maxUnheard = 64;
    // The queue of newcomers, and one address's part of it.
    static constexpr int maxWaiting = 256;
    static constexpr int perAddressWaiting = 128;
    // Connections the system holds for us until they are taken in (as many as it allows).
    static constexpr int backlog = 4096;
    // What a newcomer's bytes are read up to while it waits: a head, most often whole.
    static constexpr qsizetype waitingBytes = 8 * 1024;
    // Longest a newcomer waits for its turn before it is closed.
    static constexpr int waitMs = 30'000;
    // Nothing heard for this long while its head (or an unvouched body) is
    // awaited: the connection makes way for one that waits.
    static constexpr int silentMs = 1'000;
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
    struct Waiting {
        int fd = -1;
        QHostAddress peer;
        qint64 since = 0;   // ms on the program's clock
        qint64 heard = 0;   // when it last sent something (or came)
        QByteArray bytes;   // what it sent while it waited
        bool ready = false; // a whole head is among them
        bool known = false; // and the gate vouches for it
        QSocketNotifier* notifier = nullptr;  // ours; let go with `release`
    };
    void ended(HttpConnection* connection);
    // A stranger's request, read: answered in a later batch.
    void later(HttpConnection* connection);
    void answerSome();
    // Whether the gate vouches for the whole head at the start of `bytes`.
    bool vouched(const QByteArray& bytes) const;
    // Lets in the newcomers that have their turn: those with a whole head at
    // once, then the others in the order they came.
    void admit();
    void admitOnce();
    // Reads what a waiting newcomer sent.
    void heard(int fd);
    // Closes and forgets a waiting newcomer.
    void drop(qsizetype index);
    // Stops reading for a waiting newcomer; its notifier goes once the loop is back.
    static void release(Waiting& w);
    // Room for one more from `peer`, made when a connection may make way: one
    // silent for `silent` ms while its head or an unvouched body is awaited, or one answered.
    bool room(const QHostAddress& peer, qint64 silent);
    // Closes the oldest connection that may make way (of `address` when given); false when none may.
    bool evict(const std::optional<QHostAddress>& address, qint64 silent);
    // Room in the queue for one more from `peer`: when it is full, the waiting one
    // without a whole head that has gone longest without sending makes way.
    // `newcomer`: its socket, already in the queue, never the one to make way.
    bool queueRoom(const QHostAddress& peer, int newcomer);
    // The queue (or the newcomer's address's part of it) is full without the newcomer.
    bool overfull(const QHostAddress& peer, int newcomer) const;
    qsizetype indexOf(int fd) const;
    // Room for one more the gate vouched for; one answered already may make way for it.
    bool knownRoom();
    void recheckLater();

    Route m_route;
    Gate m_gate;
    Later::Schedule m_schedule;
    QList<HttpConnection*> m_connections;  // oldest first
    QList<Waiting> m_waiting;              // oldest first
    QList<QPointer<HttpConnection>> m_later;  // strangers read and not answered yet, oldest first
    QTimer* m_answering = nullptr;            // a zero timer: one batch of them a turn
    std::unique_ptr<QObject> m_recheck;
    bool m_admitting = false;
    bool m_again = false;
};
