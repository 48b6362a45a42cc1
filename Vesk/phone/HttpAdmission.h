#pragma once
#include "base/Later.h"
#include "phone/HttpConnection.h"
#include "phone/StrangerTurns.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <memory>
#include <optional>

// Who of the local server's clients is read and answered when: the queue of
// newcomers and the turns of the connections let in.
//
// Peers may be hostile and need no token to connect, so every resource is
// bounded: at most `maxConnections` are read at once, `perAddress` of them from
// one address. A newcomer past those waits its turn in a queue (bounded too),
// where what it sends is read as it comes, up to `waitingBytes`. One whose
// whole head has come is let in at once, in the place of one that has not (that
// one steps back into the queue with what it sent), of one reading a body
// nobody vouched for and silent for `silentMs` (refused), or of one answered
// already. The others are let in as soon as a connection ends, has been
// answered, or has been silent for `silentMs` while its head is awaited.
//
// Nobody whose request came whole goes without a word: past the queue it is
// refused with 503 and a Retry-After. Closed without a reply is only one that
// sent nothing for its limit: `headMs` while its head is awaited (in the queue
// or not), `idleMs` when the queue is full and a newcomer needs its room. While
// the queue is full and nobody may make way, newcomers are left with the system
// (`full`) until there is room; those taken in before it noticed are held, unread,
// until then.
//
// A request the gate vouches for (a paired phone's) goes ahead of everyone: it
// has places of its own, is let in as soon as its head is whole, and is answered
// at once. Strangers' requests are answered a batch a turn of the event loop
// (`StrangerTurns`), so however many wait, a paired phone's request waits for one
// batch at most.
class HttpAdmission : public QObject, private HttpConnection::Turns {
    Q_OBJECT
public:
    static constexpr int maxConnections = 32;
    static constexpr int perAddress = 16;
    // Places for requests the gate vouches for, besides those.
    static constexpr int maxKnown = 32;
    // The queue of newcomers, and one address's part of it.
    static constexpr int maxWaiting = 256;
    static constexpr int perAddressWaiting = 128;
    // Newcomers without a whole head kept past the queue until their heads tell
    // who they are (a paired phone's may be among them); past that, newcomers
    // are left with the system.
    static constexpr int maxUnheard = 64;
    // Refused ones still reading what their clients send, at most; past it the oldest is closed.
    static constexpr int maxRefused = 256;
    // What a newcomer's bytes are read up to while it waits: a head, most often whole.
    static constexpr qsizetype waitingBytes = 8 * 1024;
    // Longest a newcomer waits for its turn: then refused, or closed without a whole head.
    static constexpr int waitMs = 30'000;
    // Nothing heard for this long while its head is awaited: the connection makes way
    // for one that waits (back into the queue), or is refused while reading a body.
    static constexpr int silentMs = 1'000;
    // Nothing heard for this long in a full queue: closed for a newcomer.
    static constexpr int idleMs = 2'000;

    HttpAdmission(HttpRoute route, Later::Schedule schedule, QObject* parent = nullptr);
    ~HttpAdmission() override;

    // Every request is admitted with the whole body limit unless a gate is set.
    void setGate(HttpGate gate) { m_gate = std::move(gate); }

    // A newcomer's socket (non-blocking), ours from now on.
    void take(int fd, const QHostAddress& peer);

    // Connections being read or answered, and those waiting their turn.
    int open() const { return int(m_connections.size()); }
    int waiting() const { return int(m_waiting.size() + m_held.size()); }
    // Strangers' requests read and waiting for their answer.
    int unanswered() const { return int(m_later.waiting()); }
    // No room for another newcomer: better left with the system for now.
    bool full() const { return m_full; }

Q_SIGNALS:
    void closed();                      // a connection ended
    void collected(qsizetype bytes);    // a connection's request so far, after each read
    void fullChanged(bool full);

private:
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
    // HttpConnection::Turns
    void later(HttpConnection* connection) override;
    void answered(HttpConnection* connection) override;
    void ended(HttpConnection* connection) override;
    void progress(qsizetype bytes) override { Q_EMIT collected(bytes); }

    struct Held {
        int fd = -1;
        QHostAddress peer;
        qint64 since = 0;
    };
    // A newcomer into the queue, what it sent read at once.
    void enter(int fd, const QHostAddress& peer, qint64 since);
    void wait(Waiting w);
    // Those held while the queue was full, into it while there is room.
    void takeHeld();
    // Whether the gate vouches for the whole head at the start of `bytes`.
    bool vouched(const QByteArray& bytes) const;
    // Lets in the newcomers that have their turn: those the gate vouches for,
    // those with a whole head, then the others in the order they came.
    void admit();
    void admitOnce();
    // Reads what a waiting newcomer sent.
    void heard(int fd);
    // Closes and forgets a waiting newcomer, without a word.
    void drop(qsizetype index);
    // Answers a waiting newcomer "busy" and forgets it.
    void refuse(qsizetype index);
    void keepRefusedBounded();
    HttpConnection* connection(int fd, const QHostAddress& peer, qint64 since, qint64 heard);
    // Stops reading for a waiting newcomer; its notifier goes once the loop is back.
    static void release(Waiting& w);
    // Room for one more stranger from `peer`, made when a connection may make way
    // (see `evict`).
    bool room(const QHostAddress& peer, qint64 silent);
    // Makes way for a newcomer, oldest first (of `address` when given): one answered,
    // one whose head has been silent `silent` ms (back to the queue), one silent
    // reading an unvouched body (refused). False when none may.
    bool evict(const std::optional<QHostAddress>& address, qint64 silent);
    // The queue (or the newcomer's address's part of it) is full without the newcomer.
    bool overfull(const QHostAddress& peer, int newcomer) const;
    // Room in the queue for one more from `peer`: one that has sent nothing for
    // `idleMs` makes way; `newcomer` never does.
    bool queueRoom(const QHostAddress& peer, int newcomer);
    qsizetype indexOf(int fd) const;
    // Room for one more the gate vouched for; one answered already may make way for it.
    bool knownRoom();
    void updateFull();
    void recheckLater();

    HttpRoute m_route;
    HttpGate m_gate;
    Later::Schedule m_schedule;
    QList<HttpConnection*> m_connections;  // oldest first
    QList<HttpConnection*> m_refused;      // refused from the queue, lingering
    QList<Waiting> m_waiting;              // oldest first
    QList<Held> m_held;                    // taken in while full, unread, oldest first
    StrangerTurns m_later;                 // strangers read and not answered yet
    std::unique_ptr<QObject> m_recheck;
    bool m_admitting = false;
    bool m_again = false;
    bool m_full = false;
    bool m_taking = false;
};
