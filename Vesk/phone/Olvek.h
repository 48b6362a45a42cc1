#pragma once
#include "phone/HttpRequest.h"
#include "phone/OlvekDevice.h"
#include "phone/PhoneSides.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The iPhones paired with this computer through the companion app, the one-time
// pairing code with its pair link, and the phone's HTTP interface under
// "/olvek/". The list lives in "<olvek folder>/devices.json" (0600); each
// phone is known by the hash of its bearer token only.
class Olvek : public QObject {
    Q_OBJECT
public:
    using Device = OlvekDevice;
    struct Code {
        QString value;  // 32 lower-case hex characters
        QDateTime exp;  // made + 600 s
    };
    // The routes by which a phone can reach this computer ("kind", "url", …),
    // and the private-network problem when there is none.
    struct Routes {
        QJsonArray list;
        std::optional<QString> problem;
    };

    static Olvek& shared();
    // Loads `folder`/devices.json.
    explicit Olvek(const QString& folder = dir(), QObject* parent = nullptr);

    // VESK_OLVEK_DIR when set, else "olvek" in the edition's data home; fixed on first use.
    static QString dir();
    QString file() const;

    const QList<Device>& devices() const { return m_devices; }
    std::optional<Code> code() const { return m_code; }
    const QSet<QString>& used() const { return m_used; }
    const QJsonArray& lastRoutes() const { return m_lastRoutes; }

    // `count` random bytes as lower-case hex.
    static QString hex(int count);
    // SHA-256 of the text's UTF-8 bytes, as 64 lower-case hex characters.
    static QString sha256(const QString& text);

    // Stores or clears a phone's push token (the environment is "development"
    // or else "production"); nothing for an unknown device.
    void setPush(const std::optional<QString>& token, const std::optional<QString>& env, const QString& deviceId);
    // Unpairs the phone: every record with its device_id goes.
    void remove(const Device& device);

    // A fresh code for 600 s, replacing any other.
    void newCode();
    // The private-network route, or the problem that kept it away.
    static QCoro::Task<std::pair<std::optional<QJsonObject>, std::optional<QString>>> route();
    // The private-network route, then the relay's.
    QCoro::Task<Routes> routes();
    // scheme://pair?v=1&p=<payload>; nothing without a code or routes.
    std::optional<QString> pairURL(const QJsonArray& routes) const;
    // "dunmarra-olvek", or "quindle-olvek" in edition ostrilla.
    static QString scheme();

    // Whether the bearer token is a paired phone's.
    bool knows(const std::optional<QString>& bearer) const { return deviceFor(bearer).has_value(); }

    // One request of the phone: the reply (status, content type, body).
    QCoro::Task<HttpReply> handle(QString method, QString path, QMap<QString, QString> query,
                                  std::optional<QString> bearer, QByteArray body);

    static HttpReply json(const QJsonObject& object, int status = 200);
    static HttpReply error(int status, const QString& code, const std::optional<QString>& message = std::nullopt);
    // The persona as the phone shows it: name, look, avatar route, last change.
    static QJsonObject mirelJSON();
    // The short version, or "dev".
    static QString version();
    // This computer's name for display, else "Mac".
    static QString macName();
    static QString callsOff();

    // The parts the interface asks things of; a fresh registry answers with
    // `PhoneSides::off()`, the shared one with the process's own parts.
    void setSides(const PhoneSides& sides) { m_sides = sides; }
    PhoneRelay& relay() const;
    PhoneRinger& ringer() const;
    PhonePairCode& pairCode() const;
    PhoneCallSide& callSide() const;

    static constexpr int codeSeconds = 600;

Q_SIGNALS:
    void devicesChanged();
    void codeChanged();

private:
    void load();
    void save();
    // last_seen = now; the file is written when the last such write is over 60 s old.
    void seen(const QString& deviceId);
    std::optional<qsizetype> indexOf(const QString& deviceId) const;
    std::optional<Device> deviceFor(const std::optional<QString>& bearer) const;

    QCoro::Task<HttpReply> pair(QByteArray body);
    QCoro::Task<HttpReply> hello();
    HttpReply avatar() const;
    HttpReply relayIdentity(const QByteArray& body, const Device& device);
    HttpReply push(const QByteArray& body, const Device& device);
    QCoro::Task<HttpReply> call(QString method, QString path, QMap<QString, QString> query, QByteArray body,
                                Device device);

    QString m_folder;
    QList<Device> m_devices;
    std::optional<Code> m_code;
    QSet<QString> m_used;
    QDateTime m_savedSeenAt;
    QJsonArray m_lastRoutes;
    PhoneSides m_sides = PhoneSides::off();
    bool m_keepBad = false;        // the file did not parse: keep it aside before the first save
    bool m_unreadable = false;     // the file is there but cannot be read: never overwrite it
};
