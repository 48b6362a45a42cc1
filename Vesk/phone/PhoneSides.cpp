/*
 * Gives the phone interface four objects that answer for absent parts, so it can call them like
 * real ones. `off` hands out pointers to shared instances; their methods return false, nothing or
 * a 404 reply, and some log through `notBuiltOnce`. The classes hold no data, so one instance can
 * serve all users.
 */
#include "phone/PhoneSides.h"

#include "base/Log.h"

#include <QSet>

namespace {

void notBuiltOnce(const QString& what)
{
    static QSet<QString> said;
    if (said.contains(what)) return;
    said.insert(what);
    Log::line(what + QStringLiteral(": not built in"));
}

}  // namespace

PhoneSides PhoneSides::off()
{
    // Static, because the returned struct holds bare pointers and owns nothing: the objects must
    // outlive each copy of it.
    static OffRelay relay;
    static OffRinger ringer;
    static OffPairCode pairCode;
    static OffCall call;
    // In the order of the struct's members. A side left null here would mean the process's own
    // part and not an absent one.
    return {&relay, &ringer, &pairCode, &call};
}

bool PhoneSides::OffRelay::admit(const QString&, const QString&, const QString&)
{
    notBuiltOnce(QStringLiteral("relay"));
    return false;
}
void PhoneSides::OffRelay::forget(const QString&) { notBuiltOnce(QStringLiteral("relay")); }
std::optional<QJsonObject> PhoneSides::OffRelay::route() { return std::nullopt; }
void PhoneSides::OffRelay::pushPolicy() { notBuiltOnce(QStringLiteral("relay")); }
void PhoneSides::OffRelay::start() { notBuiltOnce(QStringLiteral("relay")); }

std::optional<QString> PhoneSides::OffRinger::answered(const QString&, const QString&)
{
    notBuiltOnce(QStringLiteral("ring"));
    return std::nullopt;
}
void PhoneSides::OffRinger::declined(const QString&, const QString&, const QString&)
{
    notBuiltOnce(QStringLiteral("ring"));
}
std::optional<QString> PhoneSides::OffRinger::keyFile() const { return std::nullopt; }

std::optional<PhonePairCode::Code> PhoneSides::OffPairCode::code() const { return std::nullopt; }
void PhoneSides::OffPairCode::used() {}

bool PhoneSides::OffCall::turnInProgress() const { return false; }
void PhoneSides::OffCall::interrupt() {}
void PhoneSides::OffCall::forgetWhere(double) {}
bool PhoneSides::OffCall::holdsAwake() const { return false; }
void PhoneSides::OffCall::releaseAwake() {}
void PhoneSides::OffCall::setCallReason(std::optional<QString>) {}
void PhoneSides::OffCall::startCall() { notBuiltOnce(QStringLiteral("phone calls")); }
// This coroutine never suspends, and a QCoro task starts when called, so the log line comes before
// the caller awaits the reply.
QCoro::Task<HttpReply> PhoneSides::OffCall::handle(QString, QString, QMap<QString, QString>, QByteArray)
{
    notBuiltOnce(QStringLiteral("phone calls"));
    co_return HttpReply{404, QStringLiteral("application/json"), QByteArrayLiteral("{\"error\":\"not found\"}")};
}
