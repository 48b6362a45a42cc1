#pragma once
#include "phone/OlvekRequests.h"
#include "phone/RelayFrame.h"
#include "phone/RelayPeers.h"
#include "phone/RelaySeen.h"
#include "phone/Sealed.h"
#include "phone/StrangerTurns.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class QWebSocket;

// The phones' sealed requests through the relay, and the answers: frames are
// joined, each message is handled once only, paired phones at once and
// strangers (who may only pair) a few a turn; their records and log lines are
// written once a burst is over.
class BrokerMessages : public QObject {
public:
    // What the messages ask of the relay link.
    class Link {
    public:
        virtual ~Link() = default;
        virtual Sealed::Result<QByteArray> seal(const QByteArray& payload, const QString& to, const QString& peerKey,
                                                const QString& id) = 0;
        virtual Sealed::Result<QByteArray> open(const QByteArray& sealed, const QString& from, const QString& peerKey,
                                                const QString& id) = 0;
        // The allowed phones changed: they are saved, then told to the relay.
        virtual void savePeers() = 0;
        virtual void pushPolicy() = 0;
        // The live socket, if any.
        virtual QWebSocket* socket() const = 0;
        // The phone interface the requests go to.
        virtual OlvekRequests& phone() = 0;
    };

    // `peers` are the allowed phones; handled requests are kept in `seenFile`.
    BrokerMessages(Link& link, RelayPeerMap& peers, const QString& seenFile);

    // One binary message from the relay. A paired phone's request is handled at
    // once; a stranger's waits its turn, a few a turn of the event loop.
    void frame(const QByteArray& bytes);
    // Cuts the strangers' list left by the last run to its bound.
    void prepare() { m_seen.prepare(); }
    // The link went: strangers waiting are dropped, and with `parts` half-joined messages too.
    void clear(bool parts);
    // Writes the strangers' records and log lines, unless a burst is still being handled.
    void settle();

    int inProgress() const { return m_parts.inProgress(); }
    // Strangers' requests not handled yet.
    qsizetype strangersWaiting() const { return m_strangers.waiting(); }
    qsizetype reassembling() const { return m_parts.bytes(); }

private:
    QCoro::Task<> message(QJsonObject header, QString from, QString id, QByteArray box);
    // Strangers' records and log lines, written once the burst that made them is handled.
    void strangerLater(const QString& line);
    void send(const QString& to, const QString& peerKey, const QJsonObject& head, const QByteArray& body);

    Link& m_link;
    RelayPeerMap& m_peers;
    RelayFrame::Reassembly m_parts;
    RelaySeen m_seen;
    StrangerTurns m_strangers;
    QMap<QString, int> m_strangerLog;  // a refused stranger's log line → how many times since the last settle
    bool m_settling = false;
};
