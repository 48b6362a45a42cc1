/*
 * Answers the phone's HTTP requests under "/olvek/". handle lets the pairing request through
 * without a token; other requests need a bearer that matches a stored phone, and are then sent on
 * by method and path. pair trades a one-time code for a new device record and token, added to the
 * same list the token lookup reads. Call routes are mostly handed to the call side under "/talk/"
 * paths. pair and hello wait for the routes and hold the registry by QPointer meanwhile, since it
 * can go while they are suspended.
 */
#include "phone/Olvek.h"

#include "app/Features.h"
#include "app/Mirel.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Secure.h"
#include "base/Text.h"
#include "base/Time.h"
#include "phone/PhoneTalk.h"

#include <QFileInfo>
#include <QPointer>
#include <QUuid>

namespace {

const QString unpairedMessage = QStringLiteral("This iPhone was removed on your computer.");

HttpReply unpaired()
{
    return Olvek::error(401, QStringLiteral("unpaired"), unpairedMessage);
}

HttpReply badRequest()
{
    return Olvek::error(400, QStringLiteral("bad_request"));
}

HttpReply ok()
{
    return Olvek::json(QJsonObject{{QStringLiteral("ok"), true}});
}

double unixNow()
{
    return double(Time::now().toMSecsSinceEpoch()) / 1000.0;
}

// Takes 32 or more hex digits in either case; push folds them to lower case before storing.
bool isPushToken(const QString& token)
{
    if (token.size() < 32) return false;
    for (const QChar c : token)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

}  // namespace

std::optional<Olvek::Device> Olvek::deviceFor(const std::optional<QString>& bearer) const
{
    if (!bearer) return std::nullopt;
    const QString digest = sha256(*bearer);
    // Every record is compared, each in constant time, so the reply's timing
    // tells nothing about how near a guess came.
    std::optional<Device> found;
    for (const Device& device : m_devices)
        if (Secure::equal(device.token_sha256, digest) && !found) found = device;
    return found;
}

// The parameters are taken by value because a coroutine keeps its own copies across suspensions,
// while references could outlive the caller's objects.
QCoro::Task<HttpReply> Olvek::handle(QString method, QString path, QMap<QString, QString> query,
                                     std::optional<QString> bearer, QByteArray body)
{
    // Comes before the token check, since a phone has no token until this request succeeds.
    if (method == QLatin1String("POST") && path == QLatin1String("/olvek/pair")) co_return co_await pair(body);

    const std::optional<Device> device = deviceFor(bearer);
    // A missing token and an unknown one get the same 401 reply.
    if (!device) co_return unpaired();
    // Noted before the path is looked at, so a request that ends in 404 still counts as a sign of
    // life.
    seen(device->device_id);

    const auto is = [&](const char* m, const char* p) { return method == QLatin1String(m) && path == QLatin1String(p); };
    if (is("GET", "/olvek/hello")) co_return co_await hello();
    if (is("GET", "/olvek/mirel")) co_return json(mirelJSON());
    if (is("GET", "/olvek/mirel/avatar.png")) co_return avatar();
    if (is("POST", "/olvek/dezuredadur")) co_return relayIdentity(body, *device);
    if (is("POST", "/olvek/push")) co_return push(body, *device);
    // Must stay above the "/olvek/call/" prefix test, which would also match and pass it on as
    // "/talk/decline". Here it also works while the phone feature is off, because call's check is
    // not reached.
    if (is("POST", "/olvek/call/decline")) {
        // A reason other than "missed", or none, counts as "declined".
        const QString why = query.value(QStringLiteral("reason")) == QLatin1String("missed") ? QStringLiteral("missed")
                                                                                          : QStringLiteral("declined");
        ringer().declined(query.value(QStringLiteral("call")), device->device_id, why);
        co_return ok();
    }
    if (is("DELETE", "/olvek/device")) {
        // device is a copy made by the lookup, so it outlives the record removed here.
        remove(*device);
        co_return ok();
    }
    if (path.startsWith(QLatin1String("/olvek/call/"))) co_return co_await call(method, path, query, body, *device);
    co_return error(404, QStringLiteral("not_found"));
}

QCoro::Task<HttpReply> Olvek::pair(QByteArray body)
{
    const auto request = Json::parseObject(body);
    if (!request || !request->value(QStringLiteral("code")).isString()) co_return badRequest();
    const QString code = request->value(QStringLiteral("code")).toString();
    // Tested first because a taken code is dropped from its source: later checks would call it
    // unknown instead of used.
    if (m_used.contains(code)) co_return error(403, QStringLiteral("code_used"));

    const QDateTime now = Time::now();
    const auto icloud = pairCode().code();
    // The iCloud code is tried first; if it differs or has expired, the registry's own code
    // decides. A code is good only while its expiry lies after now, so one expiring at this very
    // moment is refused.
    if (icloud && Secure::equal(icloud->value, code) && icloud->exp > now) {
        // No co_await comes between the check of m_used and this insert, so another request on the
        // same thread can't get in between and pair with the same code.
        m_used.insert(code);
        pairCode().used();
    } else {
        // Unknown is answered before expired, so only a sender of the right code learns that it
        // has run out.
        if (!m_code || !Secure::equal(m_code->value, code)) co_return error(403, QStringLiteral("code_unknown"));
        if (!(m_code->exp > now)) co_return error(403, QStringLiteral("code_expired"));
        m_code.reset();
        m_used.insert(code);
        Q_EMIT codeChanged();
    }

    // 32 random bytes make 64 hex characters. The token leaves in this reply only and the record
    // keeps just its hash, so it can't be read back later.
    const QString token = hex(32);
    Device device;
    device.device_id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QJsonValue name = request->value(QStringLiteral("device_name"));
    // A missing or non-text name becomes "iPhone".
    device.device_name = Text::graphemeCut(name.isString() ? name.toString() : QStringLiteral("iPhone"), 64);
    device.paired_at = device.last_seen = unixNow();
    device.token_sha256 = sha256(token);
    m_devices.append(device);
    Q_EMIT devicesChanged();
    save();
    Log::line(QStringLiteral("olvek: paired ") + device.device_name);

    // Optional here: a malformed or refused identity is ignored and the pairing stands. The phone
    // can send one later through relayIdentity, where a refusal does answer 400.
    const QJsonValue offered = request->value(QStringLiteral("dezuredadur"));
    if (offered.isObject()) {
        const QJsonObject identity = offered.toObject();
        if (identity.value(QStringLiteral("id")).isString() && identity.value(QStringLiteral("key")).isString())
            (void)relay().admit(identity.value(QStringLiteral("id")).toString(),
                                identity.value(QStringLiteral("key")).toString(), device.device_id);
    }

    // The device is already in the list and saved, so the pairing holds even if the registry goes
    // during this wait. m_lastRoutes is a member and is written only while self is alive.
    QPointer<Olvek> self = this;
    const Routes found = co_await routes();
    if (self && !found.list.isEmpty()) self->m_lastRoutes = found.list;
    co_return json(QJsonObject{
        {QStringLiteral("device_id"), device.device_id},
        {QStringLiteral("token"), token},
        {QStringLiteral("mac"), macName()},
        {QStringLiteral("routes"), found.list},
        {QStringLiteral("route"), found.list.isEmpty() ? QJsonObject() : found.list.first().toObject()},
        {QStringLiteral("mirel"), mirelJSON()},
    });
}

QCoro::Task<HttpReply> Olvek::hello()
{
    const bool ready = Features::on(Feature::phone);
    QJsonObject reply{
        {QStringLiteral("ok"), true},
        {QStringLiteral("protocol"), 1},
        {QStringLiteral("mac"), macName()},
        {QStringLiteral("tromble"), version()},
        {QStringLiteral("mirel"), Mirel::name()},
        {QStringLiteral("ready"), ready},
        {QStringLiteral("text_turns"), true},
        {QStringLiteral("ring"), ringer().keyFile().has_value()},
    };
    if (!ready) reply.insert(QStringLiteral("problem"), callsOff());
    QPointer<Olvek> self = this;
    const Routes found = co_await routes();
    // Without the registry there are no remembered routes either, so the fields gathered before
    // the wait are sent alone.
    if (!self) co_return json(reply);
    if (!found.list.isEmpty()) self->m_lastRoutes = found.list;
    // An empty lookup leaves m_lastRoutes as it was, so the phone gets the last routes found; both
    // fields are left out only when none were ever remembered. "route" repeats the first entry of
    // "routes".
    if (!self->m_lastRoutes.isEmpty()) {
        reply.insert(QStringLiteral("routes"), self->m_lastRoutes);
        reply.insert(QStringLiteral("route"), self->m_lastRoutes.first());
    }
    co_return json(reply);
}

HttpReply Olvek::avatar() const
{
    const QString file = Mirel::avatarFile();
    // The picture is written on first request and an existing file is left alone. If writing
    // fails, the read below finds nothing and the answer is 404.
    if (!QFileInfo::exists(file)) Mirel::writeAvatar();
    const auto bytes = Files::read(file);
    if (!bytes) return error(404, QStringLiteral("no_avatar"));
    return HttpReply{200, QStringLiteral("image/png"), *bytes};
}

HttpReply Olvek::relayIdentity(const QByteArray& body, const Device& device)
{
    const auto identity = Json::parseObject(body);
    if (!identity || !identity->value(QStringLiteral("id")).isString() || !identity->value(QStringLiteral("key")).isString())
        return badRequest();
    if (!relay().admit(identity->value(QStringLiteral("id")).toString(),
                               identity->value(QStringLiteral("key")).toString(), device.device_id))
        return badRequest();
    return ok();
}

HttpReply Olvek::push(const QByteArray& body, const Device& device)
{
    const auto request = Json::parseObject(body);
    if (!request) return badRequest();
    // Stays empty unless voip is text, and setPush then clears the stored token: {} and {"voip":
    // null} both stop pushes. A text that isn't a hex token answers 400 and leaves the stored one
    // alone.
    std::optional<QString> token;
    const QJsonValue voip = request->value(QStringLiteral("voip"));
    if (voip.isString()) {
        if (!isPushToken(voip.toString()))
            return error(400, QStringLiteral("bad_request"), QStringLiteral("voip isn't a hex token"));
        token = voip.toString().toLower();
    }
    const QJsonValue env = request->value(QStringLiteral("env"));
    setPush(token, env.isString() ? std::optional<QString>(env.toString()) : std::nullopt, device.device_id);
    return ok();
}

QCoro::Task<HttpReply> Olvek::call(QString method, QString path, QMap<QString, QString> query, QByteArray body,
                                   Device device)
{
    if (!Features::on(Feature::phone)) co_return error(503, QStringLiteral("not_ready"), callsOff());
    // The rest of the path names the action: "/olvek/call/x" gives "x" and goes on as "/talk/x",
    // except for "end" and "start", which are treated below.
    const QString name = path.mid(QStringLiteral("/olvek/call/").size());
    if (name == QLatin1String("end")) {
        PhoneCallSide& side = callSide();
        // A running turn is interrupted before the call is ended. The awake hold is released only
        // if held, so a repeated "end" doesn't log the release again.
        if (side.turnInProgress()) side.interrupt();
        side.forgetWhere(900);
        side.endCall();
        if (side.holdsAwake()) {
            side.releaseAwake();
            Log::line(QStringLiteral("phone: call idle, the computer may sleep"));
        }
        PhoneTalk::trace(QStringLiteral("mac   call ended (Olvek)"));
        co_return ok();
    }
    QString talkPath = QStringLiteral("/talk/") + name;
    if (name == QLatin1String("start")) {
        // Set before startCall and the greeting. Without a "call" parameter the reason is set to
        // nothing, which clears one left by an earlier call.
        callSide().setCallReason(query.contains(QStringLiteral("call"))
                                     ? ringer().answered(query.value(QStringLiteral("call")), device.device_id)
                                     : std::nullopt);
        callSide().startCall();
        talkPath = QStringLiteral("/talk/greet");
    }
    HttpReply reply = co_await callSide().handle(method, talkPath, query, body);
    // A JSON body whose error is "busy" gets status 409 whatever status came with it, and the body
    // stays the same. Other replies pass through unchanged.
    if (reply.contentType.startsWith(QLatin1String("application/json"))) {
        const auto object = Json::parseObject(reply.body);
        if (object && object->value(QStringLiteral("error")) == QJsonValue(QStringLiteral("busy"))) reply.status = 409;
    }
    co_return reply;
}
