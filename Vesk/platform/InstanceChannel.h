#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QSocketNotifier;

// One running instance per edition: the first launch listens on a local socket
// named by its bundle id; a later launch hands its arguments (links, or none for
// a reopen) to it and ends. The socket is the user's own (in $XDG_RUNTIME_DIR).
// Plain AF_UNIX sockets: a start touches no Qt Network. The wire is one line, a
// compact JSON array of strings, answered by "ok\n".
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // $XDG_RUNTIME_DIR/<bundle id>, else ~/.config/vesk/running/<bundle id>.socket.
    static QString pathFor(const QString& bundleId);

    explicit InstanceChannel(const QString& path, QObject* parent = nullptr);
    // Stops listening and removes the socket file, unless another instance has put its own there since.
    ~InstanceChannel() override;

    enum class Sent { taken, noInstance, noAnswer };
    // Sends `arguments` to the instance at `path` and waits (running events) for
    // its receipt. An instance that has read the line answers within `timeoutMs`
    // or is not answering; one that has not read it yet is busy, not mute (its
    // main thread elsewhere), and is waited for while it is there, at most
    // `patienceMs`. One that goes away has not answered.
    static Sent handOver(const QString& path, const QStringList& arguments, int timeoutMs = 5000,
                         int patienceMs = 60000);
    // The same, blocking on the socket alone: for a launch that has made no
    // application yet (no event loop, no display).
    static Sent handOverBare(const QString& path, const QStringList& arguments, int timeoutMs = 5000,
                             int patienceMs = 60000);

    enum class Claim { ours, handedOver, noAnswer, failed };
    // Hands `arguments` over when an instance answers; otherwise clears a socket
    // left by an instance that is gone and listens. Two launches at once settle
    // it under a lock file, so only one of them listens.
    Claim claim(const QStringList& arguments, int timeoutMs = 5000);
    bool listening() const { return m_listener >= 0; }
    QString path() const { return m_path; }

    // Receives every hand-over on the main thread; those that came before a
    // handler was set are given to it at once, in order.
    void setHandler(std::function<void(const QStringList& arguments)> handler);

    // A hand-over larger than this (its line end included) is dropped.
    static constexpr qint64 maxMessage = 1 << 20;

private:
    bool listen();
    void accept();
    void deliver(const QStringList& arguments);

    QString m_path;
    int m_listener = -1;
    QSocketNotifier* m_accepting = nullptr;
    // The socket file as bound, told from one put there later by its device and inode.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QList<QStringList> m_waiting;
    std::function<void(const QStringList&)> m_handler;
};
