/*
 * Keeps one record in the user's iCloud container current with this computer's name, its routes
 * and a pairing code. The work sits in one coroutine, publish: start runs it once the gates pass,
 * and the timer, a wake, a retry, a used code and a Broker restart run it again. Each pass renews
 * the code if needed, then awaits the account, the zone, the routes and the record save in that
 * order; an iCloud error goes to failed, which sets the retry. The code is shared through m_code,
 * which the pairing route reads with code() and ends with used().
 */
#include "phone/ICloudPair.h"

#include "app/Dates.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Time.h"
#include "phone/Broker.h"
#include "phone/Olvek.h"
#include "phone/OlvekReply.h"
#include "platform/CloudRecords.h"
#include "platform/Defaults.h"
#include "platform/SystemWake.h"

#include <QJsonDocument>
#include <QUuid>

ICloudPair& ICloudPair::shared()
{
    return Owner::current().get<ICloudPair>([] {
        auto* pair = new ICloudPair(Olvek::shared());
        // A relay at another address means other routes in the record.
        QObject::connect(&Broker::shared(), &Broker::restarted, pair, [pair] { pair->publish(); });
        return pair;
    });
}

ICloudPair::ICloudPair(Olvek& olvek, Later::Schedule schedule, QObject* parent)
    : QObject(parent), m_olvek(&olvek), m_schedule(std::move(schedule))
{
}

ICloudPair::~ICloudPair() = default;

QString ICloudPair::containerID()
{
    static const QString id = Flavor::current() == Flavor::ostrilla ? QStringLiteral("iCloud.com.quindle.olvek")
                                                                    : QStringLiteral("iCloud.com.dunmarra.olvek");
    return id;
}

bool ICloudPair::available()
{
    return CloudRecords::shared().entitled(containerID());
}

bool ICloudPair::enabled()
{
    return Defaults::shared().get(enabledKey);
}

void ICloudPair::setStatus(const QString& status)
{
    // Passes repeat with the same outcome, so an unchanged text returns here and statusChanged
    // means a real change.
    if (m_status == status) return;
    m_status = status;
    Q_EMIT statusChanged();
}

void ICloudPair::start()
{
    if (!Broker::editionAllows()) return;
    if (!available()) {
        setStatus(QStringLiteral("Needs the iCloud capability (a release build with its profile)"));
        return;
    }
    if (!enabled()) {
        setStatus(QStringLiteral("Off"));
        return;
    }
    // Not awaited: the pass runs to its first suspension and goes on by itself, so the timer and
    // the observer are set up without waiting for iCloud.
    publish();
    m_timer = m_schedule(periodMs, [this] { tick(); });
    // start may run more than once; without this flag each run would add an observer and one wake
    // would publish several times.
    if (!m_wake) {
        m_wake = true;
        SystemWake::shared().observe(this, [this] { publish(); });
    }
}

void ICloudPair::tick()
{
    // A repeating timer: the next firing is set before this one's pass.
    m_timer = m_schedule(periodMs, [this] { tick(); });
    publish();
}

void ICloudPair::used()
{
    // Dropping the code first makes publish take its "no code" branch; otherwise a used code with
    // days left would go out again. Listeners hear codeChanged here with no code, and again when
    // the new one is made.
    m_code.reset();
    Q_EMIT codeChanged();
    publish();
}

QString ICloudPair::recordName() const
{
    // The name is made once and stored, so later passes save to the same record instead of adding
    // another.
    QString name = Defaults::shared().get(recordKey);
    if (name.isEmpty()) {
        name = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        Defaults::shared().set(recordKey, name);
    }
    return name;
}

void ICloudPair::failed(const QString& why)
{
    setStatus(QStringLiteral("Couldn't update iCloud: ") + why);
    Log::line(QStringLiteral("icloud pair: not saved: ") + why + QStringLiteral(" (trying again in 5 min)"));
    m_retry = m_schedule(retryMs, [this] { publish(); });
}

QCoro::Task<> ICloudPair::publish()
{
    // Checked on each pass, not just in start, because a timer, wake or retry can fire after the
    // user has turned the switch off.
    if (!available() || !enabled() || !m_olvek) co_return;
    const QDateTime now = Time::now();
    // A code lasts 7 days and is replaced when less than 1 day is left: one made on Monday at noon
    // goes out unchanged until Sunday noon, and the next pass after that makes a new one.
    if (!m_code || m_code->exp < now.addSecs(renewWithin)) {
        m_code = Code{Olvek::hex(16), now.addSecs(codeSeconds)};
        Q_EMIT codeChanged();
    }
    // Copied because m_code can be reset or replaced while the coroutine is suspended. For the
    // same reason self is tested after each co_await before a member is touched: the object may be
    // gone by then.
    const Code code = *m_code;
    QPointer<ICloudPair> self = this;
    m_olvek->relay().pushPolicy();

    const QString container = containerID();
    auto asked = CloudRecords::shared().accountStatus(container);
    const CloudRecords::AccountAnswer account = co_await asked;
    if (!self) co_return;
    if (!account.status) {
        failed(account.error);
        co_return;
    }
    // Being signed out is a state, not a failure: no retry is set, and the next regular pass looks
    // again.
    if (*account.status != CloudRecords::Account::available) {
        setStatus(QStringLiteral("This computer isn't signed in to iCloud"));
        co_return;
    }
    const QString zone = QStringLiteral("Olvek");
    // The record below is saved into this zone, so the zone has to exist first.
    auto zoneSaved = CloudRecords::shared().saveZone(container, zone);
    const std::optional<QString> zoneError = co_await zoneSaved;
    if (!self) co_return;
    if (zoneError) {
        failed(*zoneError);
        co_return;
    }
    if (!m_olvek) co_return;

    auto looked = m_olvek->pairing().routes();
    const OlvekPairing::Routes routes = co_await looked;
    if (!self) co_return;
    QString routesText = QString::fromUtf8(QJsonDocument(routes.list).toJson(QJsonDocument::Compact));
    if (routesText.isEmpty()) routesText = QStringLiteral("[]");
    CloudRecords::Record record{zone, QStringLiteral("TrombleMac"), recordName(),
                                {{QStringLiteral("name"), OlvekReply::macName()},
                                 {QStringLiteral("routes"), routesText},
                                 {QStringLiteral("code"), code.value},
                                 {QStringLiteral("codeExp"), QString::number(code.exp.toSecsSinceEpoch())},
                                 {QStringLiteral("protocol"), QStringLiteral("1")}}};
    auto saved = CloudRecords::shared().saveRecord(container, record);
    const std::optional<QString> recordError = co_await saved;
    if (!self) co_return;
    if (recordError) {
        failed(*recordError);
        co_return;
    }

    setStatus(QStringLiteral("Your iPhone can pair through iCloud (same Apple ID)"));
    Log::line(QStringLiteral("icloud pair: record saved in iCloud (%1 route(s), code good until %2)")
                  .arg(routes.list.size())
                  .arg(Dates::dayAt(code.exp, {.abbreviated = true}, QStringLiteral(", "))));
}

