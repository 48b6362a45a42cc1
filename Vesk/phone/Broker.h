#pragma once
#include "base/Later.h"
#include "phone/BrokerConnection.h"
#include "phone/BrokerMessages.h"
#include "phone/PhoneRelay.h"
#include "phone/RelayPeers.h"
#include "phone/Sealed.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>
#include <variant>
#include <optional>
#include <qcoro/qcorotask.h>

class Olvek;


// The relay link: one outgoing WebSocket to Dezuredadur, through which paired
// phones reach this computer when no network route does. This computer logs in
// with its Ed25519 key, tells the relay which phones may reach it (the policy),
// and answers the phones' sealed requests through the phone interface, each
// one once only. Keys in "dezuredadur-keys.json", allowed phones in
// "broker-peers.json", handled requests in "dezuredadur-seen.txt" (all 0600),
// and the one-app-per-computer claim in "dezuredadur-holder.json", all in the
// phone folder. Main thread only.
class Broker : public QObject, public PhoneRelay, private BrokerMessages::Link, private BrokerConnection::Link {
    Q_OBJECT
public:
    struct Keys {
        QByteArray sign;  // Ed25519 private key, raw
        QByteArray box;   // X25519 private key, raw
    };
    using Peer = RelayPeer;

    // Where a relay address connects, and the host text its login signs.
    struct Target {
        QUrl url;
        QString host;
    };
    enum class AddressProblem { unparsable, noUrl };

    static Broker& shared();
    // The phone folder holds the files; `schedule` runs the back-off and the watch.
    explicit Broker(QString folder, Later::Schedule schedule = Later::mainQueue(), QObject* parent = nullptr);
    ~Broker() override;

    QString status() const { return m_status; }
    bool connected() const { return m_connected; }
    bool running() const { return m_running; }
    double retry() const { return m_connection.retry(); }
    const RelayPeerMap& peers() const { return m_peers; }

    // VESK_DEZUREDADUR when set and not empty, else the "dezuredadur.url" setting trimmed.
    static QString url();
    // Edition tromble, or an edition whose feature set has `phone`; the iCloud
    // pairing record shares the gate.
    static bool editionAllows();
    static std::variant<Target, AddressProblem> target(const QString& address);
    // This computer's relay id and X25519 public key in base64url; empty without keys.
    QString id() override;
    QString key();
    // {"kind":"broker","url","mac_id","mac_key"}, when there is an address and keys.
    std::optional<QJsonObject> route() override;
    // Loaded (or made) on first use; absent for the rest of the process when they can't be.
    const std::optional<Keys>& keys();
    static std::optional<Keys> loadKeys(const QString& folder);
    QString folder() const { return m_folder; }

    void start() override;
    void stop();
    void restart();
    void pushPolicy() override;

    // Admits a phone (identity and key base64url of 32 bytes) for a paired
    // device; an older identity of the same device goes.
    bool admit(const QString& identity, const QString& key, const QString& deviceId) override;
    void forget(const QString& deviceId) override;

    bool holdsClaim() const;
    void release();
    std::optional<QString> otherHolder() const;

    Sealed::Result<QByteArray> seal(const QByteArray& payload, const QString& to, const QString& peerKey,
                                    const QString& id) override;
    Sealed::Result<QByteArray> open(const QByteArray& sealed, const QString& from, const QString& peerKey,
                                    const QString& id) override;

    // The phones' requests through the link.
    BrokerMessages& messages() { return m_messages; }

    // The phone interface requests go to; Olvek::shared() unless a test sets one.
    void setOlvek(Olvek* olvek);

Q_SIGNALS:
    void statusChanged(const QString& status);
    void connectedChanged(bool connected);
    // The link was restarted, perhaps at another address.
    void restarted();

private:
    void setStatus(const QString& status) override;
    void setConnected(bool on) override;
    void connectLink() override;
    std::optional<QByteArray> signingKey() override;
    void savePeers() override;
    void claim();
    void watch();
    void tick();
    Olvek& olvek();
    QWebSocket* socket() const override { return m_connection.socket(); }
    OlvekRequests& phone() override;

    QString m_folder;
    Later::Schedule m_schedule;
    QString m_status = QStringLiteral("Off");
    bool m_connected = false;
    bool m_keysLoaded = false;
    std::optional<Keys> m_keys;
    RelayPeers m_peerFile;
    RelayPeerMap m_peers;
    bool m_running = false;
    std::unique_ptr<QObject> m_watch;
    bool m_watching = false;
    QPointer<Olvek> m_olvek;
    BrokerMessages m_messages;
    BrokerConnection m_connection{*this, m_messages, m_peers, m_schedule};
};
