#pragma once
#include "base/Later.h"
#include "phone/Olvek.h"
#include "phone/PhoneRinger.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Rings the paired iPhones like a phone call: a VoIP push to every phone with
// a push token, a pending ring until one phone answers or declines (the others
// are then told to stop), dropped unanswered after 90 s. `status` is the line
// the pairing window shows.
class Ring : public QObject, public PhoneRinger {
    Q_OBJECT
public:
    struct Pending {
        QString reason;       // the line the call opens with
        QStringList devices;  // the phones that took the push, in ringing order
        QDateTime at;         // when the ringing pass finished
    };

    static Ring& shared();
    Ring(Olvek& olvek, Later::Schedule schedule = Later::mainQueue(), QObject* parent = nullptr);
    ~Ring() override;

    QString status() const { return m_status; }
    const QHash<QString, Pending>& pending() const { return m_pending; }
    // The paired phones with a push token, in registry order.
    QList<Olvek::Device> phones() const;

    // Rings every ringable phone; the call id when at least one took the push.
    QCoro::Task<std::optional<QString>> call(QString reason);
    // Closes the pending ring: its reason, or nothing when none is pending.
    std::optional<QString> answered(const QString& callId, const QString& deviceId) override;
    void declined(const QString& callId, const QString& deviceId, const QString& why) override;
    // The push provider's key file (`APNs::keyFile`).
    std::optional<QString> keyFile() const override;

    static constexpr int pendingSeconds = 90;

Q_SIGNALS:
    void statusChanged();

private:
    void setStatus(const QString& status);
    QJsonObject payload(const QString& kind, const QString& callId) const;
    // Tells these phones to stop ringing; results are not looked at.
    QCoro::Task<> cancel(QString callId, QStringList devices);
    void close(const QString& callId, const Pending& ring, const QString& deviceId);

    QPointer<Olvek> m_olvek;
    Later::Schedule m_schedule;
    QString m_status;
    QHash<QString, Pending> m_pending;
    QHash<QString, std::shared_ptr<QObject>> m_drops;  // the 90 s removal of each pending ring
};
