/*
 * Answers a phone's HTTP requests under "/olvek/". handle() lets pairing through without a token,
 * then requires a bearer token that belongs to a paired device, marks that device as seen and
 * picks the handler by method and path. Call requests are translated to "/talk/" paths and passed
 * to the call side, apart from the end of a call, which is settled here. The handlers keep no
 * state of their own: devices, relay, ringer and call are reached through Phones, and codes and
 * routes through OlvekPairing. Handlers that wait for routes hold a weak pointer to this object,
 * as it may be destroyed meanwhile.
 */
#include "phone/OlvekRequests.h"

#include "app/Features.h"
#include "app/Mirel.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Secure.h"
#include "base/Text.h"
#include "base/Time.h"
#include "phone/OlvekPairing.h"
#include "phone/OlvekReply.h"
#include "phone/PhoneTalk.h"

#include <QFileInfo>
#include <QPointer>
#include <QUuid>

namespace {

const QString unpairedMessage = QStringLiteral("This iPhone was removed on your computer.");

HttpReply unpaired()
{
    return OlvekReply::error(401, QStringLiteral("unpaired"), unpairedMessage);
}

HttpReply badRequest()
{
    return OlvekReply::error(400, QStringLiteral("bad_request"));
}

HttpReply ok()
{
    return OlvekReply::json(QJsonObject{{QStringLiteral("ok"), true}});
}

// Seconds with a millisecond fraction, the form in which the pairing window's rows read device
// times.
double unixNow()
{
    return double(Time::now().toMSecsSinceEpoch()) / 1000.0;
}

bool isPushToken(const QString& token)
{
    // The length test also refuses an empty string, which the loop alone would accept.
    if (token.size() < 32) return false;
    for (const QChar c : token)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

}  // namespace

OlvekRequests::OlvekRequests(Phones& phones, OlvekPairing& pairing) : m_phones(phones), m_pairing(pairing) {}

// Parameters are taken by value because the coroutine can suspend, and references to the caller's
// strings might not last that long.
QCoro::Task<HttpReply> OlvekRequests::handle(QString method, QString path, QMap<QString, QString> query,
                                     std::optional<QString> bearer, QByteArray body)
{
    // Must stand before the token check: a phone that is pairing has no token yet.
    if (method == QLatin1String("POST") && path == QLatin1String("/olvek/pair")) co_return co_await pair(body);

    const std::optional<OlvekDevice> device = m_phones.deviceFor(bearer);
    if (!device) co_return unpaired();
    m_phones.seen(device->device_id);

    const auto is = [&](const char* m, const char* p) { return method == QLatin1String(m) && path == QLatin1String(p); };
    if (is("GET", "/olvek/hello")) co_return co_await hello();
    if (is("GET", "/olvek/mirel")) co_return OlvekReply::json(OlvekReply::mirelJSON());
    if (is("GET", "/olvek/mirel/avatar.png")) co_return avatar();
    if (is("POST", "/olvek/dezuredadur")) co_return relayIdentity(body, *device);
    if (is("POST", "/olvek/push")) co_return push(body, *device);
    // Must stand before the "/olvek/call/" prefix below, which would send it to call(). There it
    // would be refused while calls are off; here a ring can be declined regardless.
    if (is("POST", "/olvek/call/decline")) {
        // Only "missed" is passed on as such; a missing or different reason counts as "declined".
        const QString why = query.value(QStringLiteral("reason")) == QLatin1String("missed") ? QStringLiteral("missed")
                                                                                          : QStringLiteral("declined");
        m_phones.ringer().declined(query.value(QStringLiteral("call")), device->device_id, why);
        co_return ok();
    }
    if (is("DELETE", "/olvek/device")) {
        m_phones.remove(*device);
        co_return ok();
    }
    if (path.startsWith(QLatin1String("/olvek/call/"))) co_return co_await call(method, path, query, body, *device);
    co_return OlvekReply::error(404, QStringLiteral("not_found"));
}

QCoro::Task<HttpReply> OlvekRequests::pair(QByteArray body)
{
    const auto request = Json::parseObject(body);
    if (!request || !request->value(QStringLiteral("code")).isString()) co_return badRequest();
    const QString code = request->value(QStringLiteral("code")).toString();
    // Redeeming uses the code up, so it comes after the body is checked: a malformed request costs
    // no code.
    if (const auto refused = m_pairing.redeem(code, m_phones.pairCode())) co_return OlvekReply::error(403, *refused);

    const QString token = Secure::randomHex(32);
    OlvekDevice device;
    device.device_id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QJsonValue name = request->value(QStringLiteral("device_name"));
    device.device_name = Text::graphemeCut(name.isString() ? name.toString() : QStringLiteral("iPhone"), 64);
    device.paired_at = device.last_seen = unixNow();
    // Only the hash goes into the device record. The plain token leaves once, in the reply below,
    // so a phone that loses it has to pair again.
    device.token_sha256 = Secure::sha256Hex(token);
    // The device is added before the wait for routes, so its token is already known when the reply
    // arrives.
    m_phones.add(device);
    Log::line(QStringLiteral("olvek: paired ") + device.device_name);

    const QJsonValue offered = request->value(QStringLiteral("dezuredadur"));
    if (offered.isObject()) {
        const QJsonObject identity = offered.toObject();
        if (identity.value(QStringLiteral("id")).isString() && identity.value(QStringLiteral("key")).isString())
            (void)m_phones.relay().admit(identity.value(QStringLiteral("id")).toString(),
                                         identity.value(QStringLiteral("key")).toString(), device.device_id);
    }

    QPointer<OlvekRequests> self = this;
    const OlvekPairing::Routes found = co_await m_pairing.routes();
    // Only the keeping of routes needs this object. The reply is built from locals and static
    // helpers, so a phone whose code is already spent still gets its token.
    if (self) self->m_pairing.keepRoutes(found.list);
    co_return OlvekReply::json(QJsonObject{
        {QStringLiteral("device_id"), device.device_id},
        {QStringLiteral("token"), token},
        {QStringLiteral("mac"), OlvekReply::macName()},
        {QStringLiteral("routes"), found.list},
        {QStringLiteral("route"), found.list.isEmpty() ? QJsonObject() : found.list.first().toObject()},
        {QStringLiteral("mirel"), OlvekReply::mirelJSON()},
    });
}

QCoro::Task<HttpReply> OlvekRequests::hello()
{
    const bool ready = Features::on(Feature::phone);
    QJsonObject reply{
        {QStringLiteral("ok"), true},
        {QStringLiteral("protocol"), 1},
        {QStringLiteral("mac"), OlvekReply::macName()},
        {QStringLiteral("tromble"), OlvekReply::version()},
        {QStringLiteral("mirel"), Mirel::name()},
        {QStringLiteral("ready"), ready},
        {QStringLiteral("text_turns"), true},
        {QStringLiteral("ring"), m_phones.ringer().keyFile().has_value()},
    };
    if (!ready) reply.insert(QStringLiteral("problem"), OlvekReply::callsOff());
    QPointer<OlvekRequests> self = this;
    const OlvekPairing::Routes found = co_await m_pairing.routes();
    // Without the object the reply goes out as built so far, with no routes.
    if (!self) co_return OlvekReply::json(reply);
    OlvekPairing& pairing = self->m_pairing;
    pairing.keepRoutes(found.list);
    // Sends the kept routes, not the ones just found: if this lookup came back empty, the phone
    // still gets the last list that wasn't. Both keys are left out when no lookup has found a
    // route yet.
    if (!pairing.lastRoutes().isEmpty()) {
        reply.insert(QStringLiteral("routes"), pairing.lastRoutes());
        reply.insert(QStringLiteral("route"), pairing.lastRoutes().first());
    }
    co_return OlvekReply::json(reply);
}

HttpReply OlvekRequests::avatar() const
{
    const QString file = Mirel::avatarFile();
    // The image is written on first demand; if it still can't be read, the phone gets no_avatar.
    if (!QFileInfo::exists(file)) Mirel::writeAvatar();
    const auto bytes = Files::read(file);
    if (!bytes) return OlvekReply::error(404, QStringLiteral("no_avatar"));
    return HttpReply{200, QStringLiteral("image/png"), *bytes};
}

HttpReply OlvekRequests::relayIdentity(const QByteArray& body, const OlvekDevice& device)
{
    const auto identity = Json::parseObject(body);
    if (!identity || !identity->value(QStringLiteral("id")).isString() || !identity->value(QStringLiteral("key")).isString())
        return badRequest();
    // Unlike in pair(), a refused identity is an error here, since admitting it is the whole
    // request.
    if (!m_phones.relay().admit(identity->value(QStringLiteral("id")).toString(),
                                identity->value(QStringLiteral("key")).toString(), device.device_id))
        return badRequest();
    return ok();
}

HttpReply OlvekRequests::push(const QByteArray& body, const OlvekDevice& device)
{
    const auto request = Json::parseObject(body);
    if (!request) return badRequest();
    // Stays empty when "voip" is missing or not a string; setPush() is still called then, with
    // "env" if that was sent.
    std::optional<QString> token;
    const QJsonValue voip = request->value(QStringLiteral("voip"));
    if (voip.isString()) {
        if (!isPushToken(voip.toString()))
            return OlvekReply::error(400, QStringLiteral("bad_request"), QStringLiteral("voip isn't a hex token"));
        // isPushToken() accepts both cases, so the token is brought to one form before it is
        // stored.
        token = voip.toString().toLower();
    }
    const QJsonValue env = request->value(QStringLiteral("env"));
    m_phones.setPush(token, env.isString() ? std::optional<QString>(env.toString()) : std::nullopt, device.device_id);
    return ok();
}

QCoro::Task<HttpReply> OlvekRequests::call(QString method, QString path, QMap<QString, QString> query,
                                           QByteArray body, OlvekDevice device)
{
    if (!Features::on(Feature::phone)) co_return OlvekReply::error(503, QStringLiteral("not_ready"), OlvekReply::callsOff());
    // The rest of the path names the action: "/olvek/call/abc" gives "abc" and is forwarded as
    // "/talk/abc".
    const QString name = path.mid(QStringLiteral("/olvek/call/").size());
    if (name == QLatin1String("end")) {
        PhoneCallSide& side = m_phones.callSide();
        // A running turn is interrupted before the call is ended beneath it.
        if (side.turnInProgress()) side.interrupt();
        side.forgetWhere(900);
        side.endCall();
        // Released only if held, so ending a call twice neither releases twice nor logs twice.
        if (side.holdsAwake()) {
            side.releaseAwake();
            Log::line(QStringLiteral("phone: call idle, the computer may sleep"));
        }
        PhoneTalk::trace(QStringLiteral("mac   call ended (Olvek)"));
        co_return ok();
    }
    QString talkPath = QStringLiteral("/talk/") + name;
    if (name == QLatin1String("start")) {
        // The reason is set before startCall() and the greeting that follows. With a "call" id the
        // phone is answering a ring, and the ringer supplies the reason; without one the phone
        // placed the call itself, and an empty reason is set.
        m_phones.callSide().setCallReason(
            query.contains(QStringLiteral("call"))
                ? m_phones.ringer().answered(query.value(QStringLiteral("call")), device.device_id)
                : std::nullopt);
        m_phones.callSide().startCall();
        // A start has no "/talk/start" counterpart here: it is forwarded as the greeting, whose
        // reply becomes the answer to the start.
        talkPath = QStringLiteral("/talk/greet");
    }
    HttpReply reply = co_await m_phones.callSide().handle(method, talkPath, query, body);
    // The call side reports "busy" inside a JSON body, and the phone is given it as status 409
    // too. Replies of other content types are passed on unparsed.
    if (reply.contentType.startsWith(QLatin1String("application/json"))) {
        const auto object = Json::parseObject(reply.body);
        if (object && object->value(QStringLiteral("error")) == QJsonValue(QStringLiteral("busy"))) reply.status = 409;
    }
    co_return reply;
}
