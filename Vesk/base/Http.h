#pragma once
#include "base/Later.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// Requests over a caller's QNetworkAccessManager, awaited as QCoro flows. Every
// request has a time limit and a bound on the body it reads; a caller's flow may
// end while a request is out, so the request answers nothing once its scope is gone.
namespace Http {

struct Limits {
    int timeoutMs = 60000;  // without a byte moving
    qint64 maxBytes = 8 * 1024 * 1024;
    // Set when a reply was refused for passing maxBytes, for a caller that acts on that.
    std::shared_ptr<bool> over = nullptr;
    // The whole request, however its bytes trickle; 0: no bound but the silence above.
    int wholeMs = 0;
    // Runs the whole bound; real timers unless a caller (a test's clock) gives its own.
    Later::Schedule schedule = nullptr;
};

// The owner's own manager, made on first use as its child. Nothing is cached on disk.
QNetworkAccessManager* manager(QObject* owner);

// POSTs `body` and answers the reply's body, or nothing on a transport failure,
// a time-out, a body past the bound, or when `scope` (when given) goes meanwhile.
// The HTTP status is not examined.
QCoro::Task<std::optional<QByteArray>> post(QNetworkAccessManager* network, QNetworkRequest request, QByteArray body,
                                            Limits limits, QPointer<QObject> scope = nullptr);
// The same for a GET.
QCoro::Task<std::optional<QByteArray>> get(QNetworkAccessManager* network, QNetworkRequest request, Limits limits,
                                           QPointer<QObject> scope = nullptr);

// A GET streamed into a file (made 0600) as it arrives, so a large body never sits in
// memory. Only a 2xx reply counts; on any failure the file is removed.
struct Saved {
    bool ok = false;
    std::optional<QString> writeError;  // the file could not be written
    QString error;                      // why the transfer failed, when it did
    qint64 bytes = 0;
};
QCoro::Task<Saved> download(QNetworkAccessManager* network, QNetworkRequest request, QString path, Limits limits,
                            std::function<void(qint64 bytes)> progress = {}, QPointer<QObject> scope = nullptr);

// The guard a flow checks after every co_await: its owner is still there and no
// later flow of the same owner began meanwhile.
class Flows {
public:
    class Ticket {
    public:
        explicit operator bool() const { return m_owner && *m_current == m_mine; }

    private:
        friend class Flows;
        QPointer<QObject> m_owner;
        std::shared_ptr<quint64> m_current;
        quint64 m_mine = 0;
    };

    // Begins a flow of `owner`, superseding those begun before.
    Ticket begin(QObject* owner);
    // Every flow begun so far answers false from now on.
    void cancel() { ++*m_current; }

private:
    std::shared_ptr<quint64> m_current = std::make_shared<quint64>(0);
};

}  // namespace Http
