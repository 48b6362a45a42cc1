#pragma once
#include "base/Later.h"
#include "phone/PhonePairCode.h"
#include "platform/SettingKey.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class Olvek;

// Publishes this computer's pairing record (name, routes, a 7-day pairing
// code) into the user's private cloud database, so the companion app finds it
// without a QR code. Republished every 6 hours, after a wake, 5 minutes after
// a failure, after the code was used and when the relay restarts (`publish`).
class ICloudPair : public QObject, public PhonePairCode {
    Q_OBJECT
public:
    using Code = PhonePairCode::Code;

    inline static const SettingKey<bool> enabledKey{QStringLiteral("icloudPair"), true};
    inline static const SettingKey<QString> recordKey{QStringLiteral("icloudPair.record"), QString()};

    static ICloudPair& shared();
    explicit ICloudPair(Olvek& olvek, Later::Schedule schedule = Later::mainQueue(), QObject* parent = nullptr);
    ~ICloudPair() override;

    QString status() const { return m_status; }
    std::optional<Code> code() const override { return m_code; }
    bool timerSet() const { return bool(m_timer); }
    bool watchingWake() const { return m_wake; }
    bool retryPending() const { return bool(m_retry); }

    // "iCloud.com.dunmarra.olvek", or "iCloud.com.quindle.olvek" in edition ostrilla.
    static QString containerID();
    // The program may use the container.
    static bool available();
    // The user's switch, on unless stored as false.
    static bool enabled();

    // Passes the gates, then publishes and sets up the timer and the wake observer.
    void start();
    // One publishing pass.
    QCoro::Task<> publish();
    // The pairing route took the code: a fresh one is made and published.
    void used() override;

    static constexpr qint64 codeSeconds = 604800;
    static constexpr qint64 renewWithin = 86400;
    static constexpr int periodMs = 21600 * 1000;
    static constexpr int retryMs = 300 * 1000;

Q_SIGNALS:
    void statusChanged();
    void codeChanged();

private:
    void setStatus(const QString& status);
    void failed(const QString& why);
    void tick();
    QString recordName() const;

    QPointer<Olvek> m_olvek;
    Later::Schedule m_schedule;
    QString m_status = QStringLiteral("Off");
    std::optional<Code> m_code;
    std::unique_ptr<QObject> m_timer;
    bool m_wake = false;
    std::unique_ptr<QObject> m_retry;
};
