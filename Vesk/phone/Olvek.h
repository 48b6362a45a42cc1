#pragma once
#include "phone/OlvekDevice.h"
#include "phone/OlvekPairing.h"
#include "phone/OlvekRequests.h"
#include "phone/PhoneSides.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The iPhones paired with this computer through the companion app; it owns the
// pairing (code, routes, pair link) and the phone's HTTP interface under
// "/olvek/". The list lives in "<olvek folder>/devices.json" (0600); each
// phone is known by the hash of its bearer token only.
class Olvek : public QObject, private OlvekRequests::Phones {
    Q_OBJECT
public:
    using Device = OlvekDevice;

    static Olvek& shared();
    // Loads `folder`/devices.json.
    explicit Olvek(const QString& folder = dir(), QObject* parent = nullptr);

    // VESK_OLVEK_DIR when set, else "olvek" in the edition's data home; fixed on first use.
    static QString dir();
    QString file() const;

    const QList<Device>& devices() const { return m_devices; }
    // The pairing code, the routes and the pair link.
    OlvekPairing& pairing() { return m_pairing; }
    const OlvekPairing& pairing() const { return m_pairing; }
    // The phone's requests under "/olvek/".
    OlvekRequests& requests() { return m_requests; }

    // `count` random bytes as lower-case hex.
    static QString hex(int count);
    // SHA-256 of the text's UTF-8 bytes, as 64 lower-case hex characters.
    static QString sha256(const QString& text);

    // Stores or clears a phone's push token (the environment is "development"
    // or else "production"); nothing for an unknown device.
    void setPush(const std::optional<QString>& token, const std::optional<QString>& env, const QString& deviceId) override;
    // Unpairs the phone: every record with its device_id goes.
    void remove(const Device& device) override;

    // Whether the bearer token is a paired phone's.
    bool knows(const std::optional<QString>& bearer) const { return deviceFor(bearer).has_value(); }

    // The parts the interface asks things of; a fresh registry answers with
    // `PhoneSides::off()`, the shared one with the process's own parts.
    void setSides(const PhoneSides& sides) { m_sides = sides; }
    PhoneRelay& relay() const override;
    PhoneRinger& ringer() const override;
    PhonePairCode& pairCode() const override;
    PhoneCallSide& callSide() const override;

Q_SIGNALS:
    void devicesChanged();
    void codeChanged();

private:
    void load();
    void save();
    // last_seen = now; the file is written when the last such write is over 60 s old.
    void seen(const QString& deviceId) override;
    void add(const Device& device) override;
    std::optional<qsizetype> indexOf(const QString& deviceId) const;
    std::optional<Device> deviceFor(const std::optional<QString>& bearer) const override;

    QString m_folder;
    QList<Device> m_devices;
    QDateTime m_savedSeenAt;
    PhoneSides m_sides = PhoneSides::off();
    bool m_keepBad = false;        // the file did not parse: keep it aside before the first save
    bool m_unreadable = false;     // the file is there but cannot be read: never overwrite it
    OlvekPairing m_pairing{[this]() -> PhoneRelay& { return relay(); }, [this] { Q_EMIT codeChanged(); }};
    OlvekRequests m_requests{*this, m_pairing};
};
