#include "telegram/Telegram.h"

#include "base/Log.h"
#include "base/Owner.h"
#include "platform/Defaults.h"
#include "telegram/Bridge.h"

namespace Telegram {

namespace {
std::optional<StandIn>& standIn()
{
    static std::optional<StandIn> value;
    return value;
}

}  // namespace

Bridge& shared()
{
    return Owner::current().get<Bridge>([] { return new Bridge(); });
}

// Asks Link rather than shared(), so the question alone doesn't make the Bridge.
bool configured() { return standIn() ? standIn()->configured : Link::configured(); }

bool enabled() { return standIn() ? standIn()->enabled : shared().enabled(); }

void setEnabled(bool on)
{
    if (standIn()) {
        Defaults::shared().set(onKey, on);
        standIn()->enabled = on;
        return;
    }
    shared().setEnabled(on);
}

QString status() { return standIn() ? standIn()->status : shared().status(); }

std::optional<QString> botName() { return standIn() ? standIn()->botName : shared().botName(); }

std::optional<QString> ownerName() { return standIn() ? standIn()->ownerName : shared().ownerName(); }

std::optional<QString> businessID() { return standIn() ? standIn()->businessID : shared().businessID(); }

void share(const QString& text)
{
    if (standIn()) standIn()->asked << QStringLiteral("share");
    else shared().reports().share(text);
}

void forgetOwner()
{
    if (standIn()) standIn()->asked << QStringLiteral("forgetOwner");
    else shared().forgetOwner();
}
void newConversation()
{
    if (standIn()) standIn()->asked << QStringLiteral("newConversation");
    else shared().newConversation();
}
void disconnect()
{
    if (standIn()) standIn()->asked << QStringLiteral("disconnect");
    else shared().disconnect();
}

namespace {
// Both parameters are copies: the coroutine can go on after setUp() has returned, when references
// to the caller's arguments could dangle.
QCoro::Task<> setUpThen(QString token, std::function<void(const std::optional<QString>& bot)> done)
{
    auto asking = shared().setUp(token);
    const std::optional<QString> bot = co_await asking;
    if (done) done(bot);
}
}  // namespace

void setUp(const QString& token, std::function<void(const std::optional<QString>& bot)> done)
{
    setUpThen(token, std::move(done));
}

void setStandInForTesting(const std::optional<StandIn>& value) { standIn() = value; }
std::optional<StandIn> standInForTesting() { return standIn(); }

}  // namespace Telegram
