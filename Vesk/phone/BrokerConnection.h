#pragma once
#include "base/Later.h"
#include "phone/RelayPeers.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebSocket>
#include <memory>
#include <optional>

class BrokerMessages;

// The WebSocket to the relay: opening it, the login, receiving and the back-off
// after a drop. One socket at a time; a drop reported for one already replaced
// or closed changes nothing.
class BrokerConnection : public QObject {
public:
    // What the connection asks of the relay link.
    class Link {
    public:
        virtual ~Link() = default;
        virtual void setStatus(const QString& status) = 0;
        virtual void setConnected(bool on) = 0;
        // This computer's relay id, and the Ed25519 key its login signs with; none without keys.
        virtual QString id() = 0;
        virtual std::optional<QByteArray> signingKey() = 0;
        // The back-off is over: the link connects again if it is still wanted.
        virtual void connectLink() = 0;
        virtual void pushPolicy() = 0;
    };

    // `messages` takes the binary frames; `peers` are the allowed phones, counted in the log.
    BrokerConnection(Link& link, BrokerMessages& messages, const RelayPeerMap& peers, const Later::Schedule& schedule);
    ~BrokerConnection() override;

    // Opens a socket to `url`, replacing the one before; the login signs `host`.
    void open(const QUrl& url, const QString& host);
    // Closes the socket, going away, without a retry.
    void close();
    QWebSocket* socket() const { return m_task; }
    // Seconds before the next reconnection.
    double retry() const { return m_retry; }
    // A compact JSON text frame on the socket, when there is one.
    void send(const QJsonObject& object);

private:
    enum class Stage { challenge, ready, live };
    void replaceTask(QWebSocket* socket);
    void dropped(QWebSocket* socket, const QString& error);
    void onText(QWebSocket* socket, const QString& text);
    void onBinary(QWebSocket* socket, const QByteArray& bytes);
    void loggedIn();

    Link& m_link;
    BrokerMessages& m_messages;
    const RelayPeerMap& m_peers;
    const Later::Schedule& m_schedule;
    QPointer<QWebSocket> m_task;
    Stage m_stage = Stage::challenge;
    QString m_host;
    double m_retry = 1.0;
    std::unique_ptr<QObject> m_retryTimer;
};
