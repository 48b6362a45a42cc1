/*
 * Answers for a phone interface whose relay, ringer, pairing record and call side are absent.
 * `notBuilt` fills every callback of the struct: questions get false or nothing, and operations do
 * nothing beyond, in some cases, a log line through `once`. The callbacks keep no state of their
 * own; what they share is the set of names already logged.
 */
#include "phone/PhoneHooks.h"

#include "base/Log.h"

#include <QSet>

namespace {

void once(const QString& what)
{
    // Lives as long as the process, so the four relay callbacks that log give one "relay" line
    // together, however many PhoneHooks are made.
    static QSet<QString> said;
    if (said.contains(what)) return;
    said.insert(what);
    Log::line(what + QStringLiteral(": not built in"));
}

QCoro::Task<HttpReply> noCallSide(QString, QString, QMap<QString, QString>, QByteArray)
{
    once(QStringLiteral("phone calls"));
    co_return HttpReply{404, QStringLiteral("application/json"), QByteArrayLiteral("{\"error\":\"not found\"}")};
}

}  // namespace

PhoneHooks PhoneHooks::notBuilt()
{
    // A std::function left empty throws when called, so a member added to the struct needs an
    // answer here too.
    PhoneHooks hooks;
    hooks.registerRelay = [](const QString&, const QString&, const QString&) {
        once(QStringLiteral("relay"));
        return false;
    };
    hooks.forgetRelay = [](const QString&) { once(QStringLiteral("relay")); };
    hooks.relayRoute = []() -> std::optional<QJsonObject> { return std::nullopt; };
    hooks.pushPolicy = [] { once(QStringLiteral("relay")); };
    hooks.startRelay = [] { once(QStringLiteral("relay")); };
    hooks.icloudCode = []() -> std::optional<Code> { return std::nullopt; };
    hooks.icloudUsed = [] {};
    hooks.ringDeclined = [](const QString&, const QString&, const QString&) { once(QStringLiteral("ring")); };
    hooks.ringAnswered = [](const QString&, const QString&) -> std::optional<QString> {
        once(QStringLiteral("ring"));
        return std::nullopt;
    };
    hooks.pushKeyFile = []() -> std::optional<QString> { return std::nullopt; };
    hooks.turnInProgress = [] { return false; };
    hooks.interrupt = [] {};
    hooks.forgetWhere = [](int) {};
    hooks.awake = [] { return false; };
    hooks.releaseAwake = [] {};
    hooks.setCallReason = [](std::optional<QString>) {};
    hooks.startCall = [] { once(QStringLiteral("phone calls")); };
    hooks.talk = noCallSide;
    return hooks;
}
