/*
 * Makes the one-time pairing code, checks the codes phones offer, and gathers the routes that go
 * into the pair link. A code lives in m_code until it is redeemed or replaced; redeemed ones move
 * to m_used, which is what makes each code work once. routes() only looks and returns, so a caller
 * that wants the result remembered hands it to keepRoutes().
 */
#include "phone/OlvekPairing.h"

#include "app/Flavor.h"
#include "base/Base64Url.h"
#include "base/Secure.h"
#include "base/Time.h"
#include "phone/OlvekReply.h"
#include "phone/PhoneTalk.h"

#include <QJsonDocument>
#include <QPointer>
#include <cmath>

OlvekPairing::OlvekPairing(std::function<PhoneRelay&()> relay, std::function<void()> changed)
    : m_relay(std::move(relay)), m_changed(std::move(changed))
{
}

// A code replaced before use is not added to m_used, so redeem() answers code_unknown for it, not
// code_used.
void OlvekPairing::newCode()
{
    m_code = Code{Secure::randomHex(16), Time::now().addSecs(codeSeconds)};
    m_changed();
    // The relay learns of the code so a phone can pair through it; nothing waits for that.
    QPointer<OlvekPairing> self = this;
    // Queued, so the relay is fetched and told only after the caller has returned to the event
    // loop.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->m_relay().pushPolicy();
        },
        Qt::QueuedConnection);
}

std::optional<QString> OlvekPairing::redeem(const QString& code, PhonePairCode& cloud)
{
    // This comes first because a redeemed code is cleared from m_code and would otherwise be
    // reported as unknown.
    if (m_used.contains(code)) return QStringLiteral("code_used");
    const QDateTime now = Time::now();
    const auto icloud = cloud.code();
    // A cloud code that matches but has expired falls through to the check against our own code.
    if (icloud && Secure::equal(icloud->value, code) && icloud->exp > now) {
        m_used.insert(code);
        cloud.used();
        return std::nullopt;
    }
    if (!m_code || !Secure::equal(m_code->value, code)) return QStringLiteral("code_unknown");
    // Expiry is tested after the value, so code_expired is told only for the right code. The
    // expired code stays in m_code, and offering it again gives the same answer.
    if (!(m_code->exp > now)) return QStringLiteral("code_expired");
    m_code.reset();
    m_used.insert(code);
    m_changed();
    return std::nullopt;
}

void OlvekPairing::keepRoutes(const QJsonArray& list)
{
    if (!list.isEmpty()) m_lastRoutes = list;
}

QCoro::Task<std::pair<std::optional<QJsonObject>, std::optional<QString>>> OlvekPairing::route()
{
    const PhoneTalk::TailnetCheck check = co_await PhoneTalk::tailnetCheck();
    if (check.host)
        co_return std::pair{std::optional<QJsonObject>(QJsonObject{{QStringLiteral("kind"), QStringLiteral("tailnet")},
                                                                  {QStringLiteral("url"), QStringLiteral("https://") + *check.host}}),
                            std::optional<QString>()};
    co_return std::pair{std::optional<QJsonObject>(), check.problem};
}

QCoro::Task<OlvekPairing::Routes> OlvekPairing::routes()
{
    // The object may be destroyed during the lookup. route() is static and needs no object, so the
    // tailnet route is still returned and only the relay's is left out.
    QPointer<OlvekPairing> self = this;
    const auto [record, problem] = co_await route();
    Routes out;
    if (record) out.list.append(*record);
    if (self) {
        if (const auto relay = self->m_relay().route()) out.list.append(*relay);
    }
    // A relay route alone is enough to pair, so the tailnet problem is reported only when the list
    // is empty.
    if (out.list.isEmpty()) out.problem = problem;
    co_return out;
}

QString OlvekPairing::scheme()
{
    return Flavor::current() == Flavor::ostrilla ? QStringLiteral("quindle-olvek") : QStringLiteral("dunmarra-olvek");
}

std::optional<QString> OlvekPairing::pairURL(const QJsonArray& routes) const
{
    if (!m_code || routes.isEmpty()) return std::nullopt;
    const QJsonObject payload{
        {QStringLiteral("code"), m_code->value},
        {QStringLiteral("exp"), qint64(std::floor(double(m_code->exp.toMSecsSinceEpoch()) / 1000.0))},
        {QStringLiteral("mac"), OlvekReply::macName()},
        {QStringLiteral("route"), routes.first()},
        {QStringLiteral("routes"), routes},
    };
    const QByteArray bytes = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return scheme() + QStringLiteral("://pair?v=1&p=") + Base64Url::encode(bytes);
}

