/*
 * Keeps the list of paired phones in memory and mirrors it to a JSON file. The constructor loads
 * the file; add, setPush, remove and seen change the list, emit devicesChanged and save, seen at
 * most about once a minute. load records in two flags whether the file was unreadable or not a
 * list, and save obeys them, so such a file is not overwritten by the first write. The relay,
 * ringer, pair code and call side come from m_sides or, where none is set there, from the
 * process's shared objects.
 */
#include "phone/Olvek.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Secure.h"
#include "base/Time.h"
#include "phone/Ring.h"
#include "phone/Broker.h"
#include "phone/ICloudPair.h"
#include "phone/PhoneCall.h"

#include <QDir>
#include <QFile>

Olvek& Olvek::shared()
{
    return Owner::current().get<Olvek>([] {
        auto* olvek = new Olvek();
        // Replaces the PhoneSides::off() default with empty sides, so the four accessors below
        // fall through to the shared objects.
        olvek->setSides({});
        return olvek;
    });
}

// The process's own parts are made when a request first needs them: each of
// them asks for this registry when it is made.
PhoneRelay& Olvek::relay() const
{
    return m_sides.relay ? *m_sides.relay : Broker::shared();
}

PhoneRinger& Olvek::ringer() const
{
    return m_sides.ringer ? *m_sides.ringer : Ring::shared();
}

PhonePairCode& Olvek::pairCode() const
{
    return m_sides.pairCode ? *m_sides.pairCode : ICloudPair::shared();
}

PhoneCallSide& Olvek::callSide() const
{
    return m_sides.call ? *m_sides.call : PhoneCall::shared();
}

Olvek::Olvek(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
{
    load();
}

QString Olvek::dir()
{
    // Fixed on first use, held with the long-lived objects so a fresh owner starts afresh.
    struct Fixed {
        QString folder = [] {
            // A variable that is set but empty counts as unset.
            const QString env = qEnvironmentVariable("VESK_OLVEK_DIR");
            return env.isEmpty() ? Flavor::ownHome() + QStringLiteral("/olvek") : env;
        }();
    };
    return Owner::current().get<Fixed>([] { return new Fixed; }).folder;
}

QString Olvek::file() const
{
    return m_folder + QStringLiteral("/devices.json");
}

QString Olvek::hex(int count)
{
    return Secure::randomHex(count);
}

QString Olvek::sha256(const QString& text)
{
    return Secure::sha256Hex(text);
}

void Olvek::load()
{
    const Files::Read<QByteArray> read = Files::contents(file());
    // A missing file is the normal first start: the list stays empty and, unlike after a failed
    // read, save may create the file.
    if (read.isMissing()) return;
    if (read.isUnreadable()) {
        // Nothing clears this flag, so for the life of this object changes to the list stay in
        // memory only.
        m_unreadable = true;
        Log::line(QStringLiteral("olvek: can't read devices.json (") + read.reason() + QStringLiteral("); it is left as it is"));
        return;
    }
    const auto array = Json::parseArray(*read);
    if (!array) {
        // The file is not moved yet; the first save does that, so a run that saves nothing leaves
        // it in place.
        m_keepBad = true;
        Log::line(QStringLiteral("olvek: devices.json is not a JSON list; it is kept as devices.json.bad"));
        return;
    }
    // One damaged record costs that phone only, not every pairing.
    for (qsizetype i = 0; i < array->size(); ++i) {
        // Log numbers count from 1, so index 0 is "record 1". The next save writes just the
        // records kept here.
        if (const auto device = Device::fromJson(array->at(i))) m_devices << *device;
        else Log::line(QStringLiteral("olvek: skipped record %1 of devices.json, it isn't a whole device").arg(i + 1));
    }
}

void Olvek::save()
{
    if (m_unreadable) {
        Log::line(QStringLiteral("olvek: not writing devices.json, which can't be read"));
        return;
    }
    if (m_keepBad) {
        // Cleared at once, so that a later save doesn't move the good file over the bad one. An
        // older .bad file is removed first because QFile::rename doesn't replace an existing
        // target.
        m_keepBad = false;
        const QString bad = file() + QStringLiteral(".bad");
        QFile::remove(bad);
        QFile::rename(file(), bad);
    }
    QJsonArray array;
    for (const Device& device : std::as_const(m_devices)) array.append(device.toJson());
    QString why;
    // A failed write is only logged. The list in memory keeps the change, and the next save writes
    // the whole list again.
    if (!Files::writeAtomic(file(), Json::write(array), Files::Private, &why))
        Log::line(QStringLiteral("olvek: can't write devices.json: ") + why);
}

std::optional<qsizetype> Olvek::indexOf(const QString& deviceId) const
{
    for (qsizetype i = 0; i < m_devices.size(); ++i)
        if (m_devices.at(i).device_id == deviceId) return i;
    return std::nullopt;
}

void Olvek::seen(const QString& deviceId)
{
    const auto index = indexOf(deviceId);
    if (!index) return;
    const QDateTime now = Time::now();
    m_devices[*index].last_seen = double(now.toMSecsSinceEpoch()) / 1000.0;
    Q_EMIT devicesChanged();
    // The first call writes, since m_savedSeenAt is still invalid. After a write at 0 s, calls at
    // 30 s and 60 s change memory only, and one at 61 s writes again.
    if (!m_savedSeenAt.isValid() || m_savedSeenAt.msecsTo(now) > 60000) {
        m_savedSeenAt = now;
        save();
    }
}

void Olvek::add(const Device& device)
{
    m_devices.append(device);
    Q_EMIT devicesChanged();
    save();
}

std::optional<Olvek::Device> Olvek::deviceFor(const std::optional<QString>& bearer) const
{
    if (!bearer) return std::nullopt;
    const QString digest = sha256(*bearer);
    // Every record is compared, each in constant time, so the reply's timing
    // tells nothing about how near a guess came.
    std::optional<Device> found;
    // The comparison must stay left of !found: && stops at the first false operand, so the other
    // way round no record after a match would be compared. The first match wins.
    for (const Device& device : m_devices)
        if (Secure::equal(device.token_sha256, digest) && !found) found = device;
    return found;
}

void Olvek::setPush(const std::optional<QString>& token, const std::optional<QString>& env, const QString& deviceId)
{
    const auto index = indexOf(deviceId);
    if (!index) return;
    Device& device = m_devices[*index];
    device.voip = token;
    // A missing env or an unknown word is stored as "production". Without a token the environment
    // is cleared too, so both fields are set or absent together.
    device.voip_env = token ? std::optional<QString>(env == QLatin1String("development") ? QStringLiteral("development")
                                                                                          : QStringLiteral("production"))
                            : std::nullopt;
    // The log lines below use this copy because a slot on devicesChanged could change the list and
    // leave the reference dangling.
    const Device changed = device;
    Q_EMIT devicesChanged();
    save();
    if (changed.voip)
        Log::line(QStringLiteral("olvek: ") + changed.device_name + QStringLiteral(" can be rung (") + *changed.voip_env +
                  u')');
    else
        Log::line(QStringLiteral("olvek: ") + changed.device_name + QStringLiteral(" stopped pushes"));
}

void Olvek::remove(const Device& device)
{
    const Device gone = device;  // the caller's record may be one of ours
    const qsizetype before = m_devices.size();
    m_devices.removeIf([&](const Device& d) { return d.device_id == gone.device_id; });
    // The signal needs a real removal, but the save and the relay's forget run even when no record
    // matched.
    if (m_devices.size() != before) Q_EMIT devicesChanged();
    save();
    relay().forget(gone.device_id);
    Log::line(QStringLiteral("olvek: removed ") + gone.device_name);
}
