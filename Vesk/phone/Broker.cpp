/*
 * Owns the relay link's settings, keys, allowed phones and lifecycle, and leaves the socket to
 * BrokerConnection and the phones' requests to BrokerMessages. start() passes the edition,
 * address, holder and key checks, takes the claim and calls connectLink(), which opens the socket.
 * A 15-second watch, begun by the first start() that has an address and an allowed edition, steps
 * aside for another holder and starts again once it has gone. m_running says the link is wanted,
 * m_connected that the login is done. Changes to the allowed phones are saved first and then sent
 * to the relay as a whole new policy.
 */
#include "phone/Broker.h"

#include "app/Feature.h"
#include "app/Flavor.h"
#include "base/Base64Url.h"
#include "base/Crypto.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Time.h"
#include "phone/Olvek.h"
#include "phone/RelayClaim.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
const QString keyFileName = QStringLiteral("dezuredadur-keys.json");
constexpr int watchMs = 15000;

// Strips spaces and tabs at both ends and keeps those inside: a tab, "a b" and two spaces give "a
// b". Text of blanks alone gives an empty string, since start stops at end.
QString trimmed(const QString& text)
{
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start))) ++start;
    while (end > start && blank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}
}  // namespace

Broker& Broker::shared()
{
    return Owner::current().get<Broker>([] { return new Broker(Olvek::dir()); });
}

// Members are set up in the order the class declares them, so m_folder must stay declared before
// m_peerFile and m_messages, which build their paths from it, and m_schedule before m_connection.
// The folder argument has been moved from by then; use m_folder.
Broker::Broker(QString folder, Later::Schedule schedule, QObject* parent)
    : QObject(parent),
      m_folder(std::move(folder)),
      m_schedule(std::move(schedule)),
      m_peerFile(m_folder + QStringLiteral("/broker-peers.json")),
      m_messages(*this, m_peers, m_folder + QStringLiteral("/dezuredadur-seen.txt"))
{
    m_peers = m_peerFile.load();
    // Gives the claim back on a normal quit, so that another app needn't wait for it.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { release(); });
}

Broker::~Broker()
{
    // Runs in the body because the members, among them the connection and the peer map, still
    // exist here.
    m_messages.settle();
}

void Broker::setOlvek(Olvek* olvek)
{
    // Not owned. The QPointer turns null when the object is destroyed, and olvek() then goes back
    // to the shared one.
    m_olvek = olvek;
}

Olvek& Broker::olvek()
{
    return m_olvek ? *m_olvek : Olvek::shared();
}

OlvekRequests& Broker::phone()
{
    return olvek().requests();
}

void Broker::setStatus(const QString& status)
{
    // The signal goes out on a change only, and after the field is set, so a slot that calls
    // status() reads the new text.
    if (m_status == status) return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

void Broker::setConnected(bool on)
{
    if (m_connected == on) return;
    m_connected = on;
    Q_EMIT connectedChanged(on);
}

// Read on every call, so a changed setting is seen by the next tick or connection attempt. The
// environment value is used as it stands; only the setting is trimmed. Empty means the link is
// off.
QString Broker::url()
{
    const QString env = qEnvironmentVariable("VESK_DEZUREDADUR");
    if (!env.isEmpty()) return env;
    return trimmed(Defaults::shared().text(QStringLiteral("dezuredadur.url")).value_or(QString()));
}

// Turns the configured address into the WebSocket URL: https becomes wss, http becomes ws, and
// "/v1/connect" is added to the path, so "/base/" becomes "/base/v1/connect". The host text keeps
// an explicit port, as in "name:8443", because the login signature covers it.
std::variant<Broker::Target, Broker::AddressProblem> Broker::target(const QString& address)
{
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return AddressProblem::unparsable;
    QString host = url.host();
    if (url.port() != -1) host += QLatin1Char(':') + QString::number(url.port());
    url.setScheme(url.scheme() == QStringLiteral("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    // Taken and set back in encoded form, so an escape such as "%2F" isn't decoded into a real
    // slash on the way.
    QString path = url.path(QUrl::FullyEncoded);
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/v1/connect"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return AddressProblem::noUrl;
    return Target{url, host};
}

// Keys

std::optional<Broker::Keys> Broker::loadKeys(const QString& folder)
{
    const QString path = folder + QLatin1Char('/') + keyFileName;
    // A key file that exists but can't be used is left as it is. Replacing it would change id()
    // and key(), the values route() hands out for pairing.
    if (QFile::exists(path)) {
        const auto fail = [] {
            Log::line(QStringLiteral("dezuredadur: can't read ") + keyFileName + QStringLiteral("; Dezuredadur stays off"));
            return std::nullopt;
        };
        const auto object = Json::readObject(path);
        if (!object) return fail();
        const QJsonValue sign = object->value(QStringLiteral("sign"));
        const QJsonValue box = object->value(QStringLiteral("box"));
        if (!sign.isString() || !box.isString()) return fail();
        const auto signBytes = Base64Url::decode(sign.toString());
        const auto boxBytes = Base64Url::decode(box.toString());
        // Deriving the public keys doubles as the check that the decoded bytes are usable private
        // keys.
        if (!signBytes || !boxBytes || !Crypto::ed25519Public(*signBytes) || !Crypto::x25519Public(*boxBytes)) return fail();
        return Keys{*signBytes, *boxBytes};
    }
    const Keys keys{Crypto::ed25519NewKey(), Crypto::x25519NewKey()};
    if (keys.sign.isEmpty() || keys.box.isEmpty()) return std::nullopt;
    const QJsonObject file{{QStringLiteral("sign"), Base64Url::encode(keys.sign)},
                           {QStringLiteral("box"), Base64Url::encode(keys.box)}};
    // Private from the first byte: the file is made 0600, in a folder only its owner enters.
    Files::makeFolder(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Keys that couldn't be saved aren't used: the next run would make others, and this computer
    // would get a new id.
    if (!Files::writeAtomic(path, QJsonDocument(file).toJson(QJsonDocument::Compact), Files::Private)) return std::nullopt;
    Log::line(QStringLiteral("dezuredadur: made this Mac's keys"));
    return keys;
}

const std::optional<Broker::Keys>& Broker::keys()
{
    // The flag is set before loading, so a failure is remembered too. It is logged once and the
    // file isn't tried again in this process.
    if (!m_keysLoaded) {
        m_keysLoaded = true;
        m_keys = loadKeys(m_folder);
    }
    return m_keys;
}

std::optional<QByteArray> Broker::signingKey()
{
    if (!keys()) return std::nullopt;
    return m_keys->sign;
}

QString Broker::id()
{
    if (!keys()) return {};
    return Base64Url::encode(Crypto::ed25519Public(m_keys->sign).value_or(QByteArray()));
}

QString Broker::key()
{
    if (!keys()) return {};
    return Base64Url::encode(Crypto::x25519Public(m_keys->box).value_or(QByteArray()));
}

std::optional<QJsonObject> Broker::route()
{
    const QString address = url();
    // The address is checked first, because keys() may create the key file. Without an address
    // nothing is written.
    if (address.isEmpty() || !keys()) return std::nullopt;
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("broker")},
                       {QStringLiteral("url"), address},
                       {QStringLiteral("mac_id"), id()},
                       {QStringLiteral("mac_key"), key()}};
}

Sealed::Result<QByteArray> Broker::seal(const QByteArray& payload, const QString& to, const QString& peerKey, const QString& id)
{
    if (!keys()) return {std::nullopt, Sealed::Error::keySize};
    // The parameter id names the message and hides the method, so this->id() is needed to get this
    // computer's own id.
    return Sealed::seal(payload, {m_keys->box, this->id()}, to, peerKey, id);
}

Sealed::Result<QByteArray> Broker::open(const QByteArray& sealed, const QString& from, const QString& peerKey, const QString& id)
{
    if (!keys()) return {std::nullopt, Sealed::Error::keySize};
    return Sealed::open(sealed, {m_keys->box, this->id()}, from, peerKey, id);
}

// Starting and stopping

bool Broker::editionAllows()
{
    // There is no default case, so a compiler that checks enum switches can point at an edition
    // added without a decision here.
    switch (Flavor::current()) {
    case Flavor::tromble: return true;
    case Flavor::ostrilla: return Flavor::ostrillaFeatures().contains(Feature::phone);
    case Flavor::tavlin: return Flavor::tavlinFeatures().contains(Feature::phone);
    }
    return false;
}

// Does nothing while the link is running, so it can be called again at will. When it gives up on a
// holder or the keys, m_running stays false and tick() tries again.
void Broker::start()
{
    if (!editionAllows() || url().isEmpty() || m_running) return;
    // Begun before the holder check, since the watch is what brings a waiting app back here.
    watch();
    if (const auto other = otherHolder()) {
        setStatus(*other + QStringLiteral(" is connected to Dezuredadur on this computer. Quit it to connect here."));
        Log::line(QStringLiteral("dezuredadur: ") + *other + QStringLiteral(" has it on this Mac; waiting"));
        return;
    }
    if (!keys()) {
        setStatus(QStringLiteral("Can't read this computer's keys"));
        return;
    }
    // Taken only after the keys are there, so an app that couldn't log in doesn't keep others out.
    // m_running must be set before connectLink(), which returns at once without it.
    claim();
    m_running = true;
    // The strangers' list left by the last run is cut to its bound now, not at the first message.
    m_messages.prepare();
    connectLink();
}

// Clearing m_running also disarms a reconnection already scheduled, since connectLink() checks it.
// The watch is left running: tick() uses stop() to step aside and must still notice when the other
// holder has gone.
void Broker::stop()
{
    release();
    m_running = false;
    m_connection.close();
    m_messages.clear(false);
    setConnected(false);
    setStatus(url().isEmpty() ? QStringLiteral("Off") : QStringLiteral("Stopped"));
}

void Broker::restart()
{
    // Needed first, because start() returns early while m_running is set.
    stop();
    start();
    // The pairing record carries the relay's address: whoever publishes it listens here.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT restarted(); }, Qt::QueuedConnection);
}

// The holder claim

bool Broker::holdsClaim() const { return RelayClaim::holds(m_folder); }
void Broker::release() { RelayClaim::release(m_folder); }
void Broker::claim() { RelayClaim::write(m_folder); }
std::optional<QString> Broker::otherHolder() const { return RelayClaim::otherHolder(m_folder); }

void Broker::watch()
{
    // m_watching is never reset, so repeated calls to start() don't set up a second chain of
    // ticks.
    if (m_watching) return;
    m_watching = true;
    m_watch = m_schedule(watchMs, [this] { tick(); });
}

// Brings the link in line with the claim. If another app holds it, this one stops; if nobody else
// does and the link is down, it starts; if the link is up but the claim is no longer ours, it is
// written again. A holder that quits 5 s after a tick is noticed about 10 s later.
void Broker::tick()
{
    // Every 15 s for the life of the process.
    m_watch = m_schedule(watchMs, [this] { tick(); });
    if (!editionAllows() || url().isEmpty()) return;
    if (const auto other = otherHolder()) {
        if (m_running) {
            Log::line(QStringLiteral("dezuredadur: ") + *other + QStringLiteral(" has it on this Mac; stepping aside"));
            stop();
        }
        // Comes after stop(), which sets a status of its own that would otherwise replace this
        // one.
        setStatus(*other + QStringLiteral(" is connected to Dezuredadur on this computer. Quit it to connect here."));
    } else if (!m_running) {
        start();
    } else if (!holdsClaim()) {
        claim();
    }
}

// Called by start() and by the retry timer. The address is worked out anew each time, so a retry
// follows a changed setting.
void Broker::connectLink()
{
    // A reconnection falls due only for a link still wanted and not already open.
    if (!m_running || m_connection.socket()) return;
    const auto target = Broker::target(url());
    if (std::holds_alternative<AddressProblem>(target)) {
        if (std::get<AddressProblem>(target) == AddressProblem::noUrl) setStatus(QStringLiteral("Bad Dezuredadur address"));
        return;
    }
    const Target& t = std::get<Target>(target);
    m_connection.open(t.url, t.host);
}

// Sends the full list of allowed phones and open pairing codes, not a change to it. That is why a
// call while offline can simply return: loggedIn() calls it again after the next login.
void Broker::pushPolicy()
{
    if (!m_connected || !m_connection.socket()) return;
    const QDateTime now = Time::now();
    QJsonArray tickets;
    auto ticket = [&](const QString& code, const QDateTime& exp) {
        // A code that expires at this very moment is left out. Only the hash of a code is sent,
        // not the code itself.
        if (exp > now)
            tickets.append(QJsonObject{{QStringLiteral("hash"), Olvek::sha256(code)},
                                       {QStringLiteral("exp"), exp.toSecsSinceEpoch()}});
    };
    Olvek& phone = olvek();
    if (const auto code = phone.pairing().code()) ticket(code->value, code->exp);
    if (const auto code = phone.pairCode().code()) ticket(code->value, code->exp);
    QJsonArray allow;
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) allow.append(it.key());
    m_connection.send(QJsonObject{{QStringLiteral("t"), QStringLiteral("policy")},
                                  {QStringLiteral("allow"), allow},
                                  {QStringLiteral("tickets"), tickets}});
}

// Allowed phones

void Broker::savePeers()
{
    (void)m_peerFile.save(m_peers);
}

// Refuses keys that aren't 32 bytes once decoded, before anything is changed. When a device known
// as identity A pairs again as B, A is removed and B added; pairing again under the same identity
// replaces its key.
bool Broker::admit(const QString& identity, const QString& key, const QString& deviceId)
{
    const auto identityBytes = Base64Url::decode(identity);
    const auto keyBytes = Base64Url::decode(key);
    if (!identityBytes || identityBytes->size() != 32 || !keyBytes || keyBytes->size() != 32) return false;
    for (auto it = m_peers.begin(); it != m_peers.end();) {
        if (it.key() != identity && it->deviceId == deviceId) it = m_peers.erase(it);
        else ++it;
    }
    m_peers.insert(identity, Peer{key, deviceId});
    savePeers();
    Log::line(QStringLiteral("dezuredadur: allowed a paired phone (") + identity.left(8) + QLatin1Char(')'));
    // Queued, so the caller finishes before the relay hears of the phone. With this object as
    // context, the call is dropped if the broker is destroyed first.
    QMetaObject::invokeMethod(this, [this] { pushPolicy(); }, Qt::QueuedConnection);
    return true;
}

// Removes every identity stored for the device. An unknown device changes nothing, so neither the
// file nor the relay is touched.
void Broker::forget(const QString& deviceId)
{
    const qsizetype before = m_peers.size();
    for (auto it = m_peers.begin(); it != m_peers.end();) {
        if (it->deviceId == deviceId) it = m_peers.erase(it);
        else ++it;
    }
    if (m_peers.size() == before) return;
    savePeers();
    QMetaObject::invokeMethod(this, [this] { pushPolicy(); }, Qt::QueuedConnection);
}
