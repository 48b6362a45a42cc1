/*
 * Sends a call push to the paired phones and follows each ring until it is answered, declined or
 * timed out. `call` pushes to one phone after another, then files the ring under a fresh call id
 * in `m_pending`, with its timed removal in `m_drops`. `answered` and `declined` take that entry
 * out and pass it to `close`, which has `cancel` push a stop to the other phones. The two
 * coroutines can outlive the object, so both test a QPointer after each wait.
 */
#include "phone/Ring.h"

#include "app/Mirel.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Time.h"
#include "phone/APNs.h"
#include "phone/OlvekReply.h"

Ring& Ring::shared()
{
    return Owner::current().get<Ring>([] { return new Ring(Olvek::shared()); });
}

Ring::Ring(Olvek& olvek, Later::Schedule schedule, QObject* parent)
    : QObject(parent), m_olvek(&olvek), m_schedule(std::move(schedule))
{
}

Ring::~Ring() = default;

void Ring::setStatus(const QString& status)
{
    // An unchanged text emits nothing, so a second ring that fails for the same reason does not
    // disturb listeners.
    if (m_status == status) return;
    m_status = status;
    Q_EMIT statusChanged();
}

QList<Olvek::Device> Ring::phones() const
{
    QList<Olvek::Device> found;
    // `m_olvek` is a QPointer and turns null once the registry object is destroyed; then no phone
    // counts as ringable.
    if (!m_olvek) return found;
    for (const Olvek::Device& device : m_olvek->devices())
        if (device.voip) found << device;
    return found;
}

QJsonObject Ring::payload(const QString& kind, const QString& callId) const
{
    return QJsonObject{
        {QStringLiteral("t"), kind},
        {QStringLiteral("call"), callId},
        {QStringLiteral("from"), Mirel::name()},
        {QStringLiteral("mac"), OlvekReply::macName()},
    };
}

QCoro::Task<std::optional<QString>> Ring::call(QString reason)
{
    if (!APNs::keyFile()) {
        setStatus(APNs::missingKeyText());
        Log::line(QStringLiteral("ring: no APNs key"));
        co_return std::nullopt;
    }
    // A copy kept in the coroutine frame, so a change to the registry during a push does not
    // disturb the loop below.
    const QList<Olvek::Device> ringable = phones();
    if (ringable.isEmpty()) {
        setStatus(QStringLiteral("No iPhone can be rung yet: open Olvek once so it sends its push token."));
        co_return std::nullopt;
    }
    const QString callId = Olvek::hex(16);
    const QJsonObject body = payload(QStringLiteral("call"), callId);
    QPointer<Ring> self = this;
    QStringList rung;
    QStringList failures;
    for (const Olvek::Device& phone : ringable) {
        auto sent = APNs::send(body, *phone.voip, phone.voip_env.value_or(QStringLiteral("production")));
        const APNs::Result result = co_await sent;
        // The ring may be destroyed while the push is under way, so this test must come before any
        // member is touched again.
        if (!self) co_return std::nullopt;
        if (result.ok) {
            rung << phone.device_id;
            continue;
        }
        failures << phone.device_name + QStringLiteral(": ") + result.reason.value_or(QStringLiteral("?"));
        // A dead token is forgotten at once, so the next ring skips the phone.
        if (result.dead && m_olvek) m_olvek->setPush(std::nullopt, std::nullopt, phone.device_id);
    }
    QString line = QStringLiteral("ring: %1 rung, %2 failed").arg(rung.size()).arg(failures.size());
    if (!failures.isEmpty()) line += QStringLiteral(" (") + failures.join(QStringLiteral("; ")) + u')';
    Log::line(line);
    // One phone that took the push is enough: with two phones and one failure the log says "1
    // rung, 1 failed" and the ring goes on.
    if (rung.isEmpty()) {
        setStatus(QStringLiteral("Couldn't ring: ") + failures.join(QStringLiteral("; ")));
        co_return std::nullopt;
    }
    m_pending.insert(callId, Pending{reason, rung, Time::now()});
    setStatus(QStringLiteral("Ringing ") +
              (rung.size() == 1 ? QStringLiteral("your iPhone") : QString::number(rung.size()) + QStringLiteral(" iPhones")) +
              QChar(0x2026));
    // After 90 * 1000 = 90,000 ms the entry goes; an answer that comes later finds nothing and
    // gets no reason back.
    m_drops.insert(callId, std::shared_ptr<QObject>(m_schedule(pendingSeconds * 1000, [self, callId] {
        if (!self) return;
        self->m_pending.remove(callId);
        self->m_drops.remove(callId);
    })));
    co_return callId;
}

void Ring::close(const QString& callId, const Pending& ring, const QString& deviceId)
{
    m_drops.remove(callId);
    // With A, B and C rung and B answering, A and C are left to cancel. The task is not awaited,
    // which is why `cancel` takes its arguments by value: `others` is gone once this returns.
    QStringList others = ring.devices;
    others.removeAll(deviceId);
    if (!others.isEmpty()) cancel(callId, others);
}

std::optional<QString> Ring::keyFile() const
{
    return APNs::keyFile();
}

std::optional<QString> Ring::answered(const QString& callId, const QString& deviceId)
{
    const auto found = m_pending.find(callId);
    if (found == m_pending.end()) return std::nullopt;
    // Copied first, because the erase destroys the stored entry. Erasing before the status signal
    // also means a second answer to the same call gets nothing.
    const Pending ring = found.value();
    m_pending.erase(found);
    Log::line(QStringLiteral("ring: answered after %1s").arg(ring.at.secsTo(Time::now())));
    setStatus(QStringLiteral("Answered."));
    close(callId, ring, deviceId);
    return ring.reason;
}

void Ring::declined(const QString& callId, const QString& deviceId, const QString& why)
{
    const auto found = m_pending.find(callId);
    if (found == m_pending.end()) return;
    const Pending ring = found.value();
    m_pending.erase(found);
    Log::line(QStringLiteral("ring: ") + why);
    setStatus(why == QLatin1String("missed") ? QStringLiteral("No answer.") : QStringLiteral("Declined."));
    // One refusal ends the ring for all phones: the rest are told to stop just as after an answer.
    close(callId, ring, deviceId);
}

QCoro::Task<> Ring::cancel(QString callId, QStringList devices)
{
    if (!m_olvek) co_return;
    QPointer<Ring> self = this;
    const QJsonObject body = payload(QStringLiteral("cancel"), callId);
    // The registry is read again, so a token that changed since the ring is used in its new form,
    // and a phone that has lost its token is skipped.
    const QList<Olvek::Device> now = m_olvek->devices();
    for (const Olvek::Device& device : now) {
        if (!devices.contains(device.device_id) || !device.voip) continue;
        auto sent = APNs::send(body, *device.voip, device.voip_env.value_or(QStringLiteral("production")));
        co_await sent;
        if (!self) co_return;
    }
}
