/*
 * Turns the state of a pairing registry into the panel and texts a pairing window paints, and
 * passes the window's actions back to the registry. load() makes sure there is a code and starts a
 * route lookup; the answer lands in m_routes, m_problem and m_checking, from which panel() is
 * worked out afresh at each call. changed() follows both the registry's signals and the model's
 * own updates, so a view can re-read everything when it fires. The registry is held weakly, and
 * the getters that read it fall back to an empty or default result once it is gone.
 */
#include "phone/OlvekPairModel.h"

#include "app/Dates.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "app/RelativeDate.h"
#include "base/Time.h"
#include "phone/APNs.h"


OlvekPairModel::OlvekPairModel(Olvek& olvek, Lookup lookup, QObject* parent)
    : QObject(parent), m_olvek(&olvek), m_lookupRoutes(std::move(lookup))
{
    // The default lookup holds the registry weakly, because the model can keep this closure after
    // the registry is destroyed; it then answers with no routes and no problem.
    if (!m_lookupRoutes) m_lookupRoutes = [registry = QPointer<Olvek>(&olvek)]() -> QCoro::Task<OlvekPairing::Routes> {
        if (!registry) co_return OlvekPairing::Routes{};
        auto looking = registry->pairing().routes();
        co_return co_await looking;
    };
    connect(&olvek, &Olvek::codeChanged, this, &OlvekPairModel::changed);
    connect(&olvek, &Olvek::devicesChanged, this, &OlvekPairModel::changed);
}

void OlvekPairModel::setSimulator(bool on)
{
    // An unchanged value emits nothing, so a view that sets the switch while handling changed()
    // doesn't loop.
    if (m_simulator == on) return;
    m_simulator = on;
    Q_EMIT changed();
}

QJsonArray OlvekPairModel::shownRoutes() const
{
    // m_routes stays untouched while the simulator is on, so switching it off brings the looked-up
    // routes back without a new lookup.
    if (!m_simulator) return m_routes;
    return QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("tailnet")},
                                  {QStringLiteral("url"), QStringLiteral("http://localhost:8787")}}};
}

void OlvekPairModel::load()
{
    if (!m_olvek) return;
    m_checking = true;
    const auto code = m_olvek->pairing().code();
    // When newCode() below calls load(), the code it just made passes this check and is kept.
    if (!code || code->exp < Time::now()) m_olvek->pairing().newCode();
    Q_EMIT changed();
    // Only the newest lookup may write its answer. If load() runs twice, the lookups hold 1 and 2
    // while m_lookup is 2, so the answer to 1 is dropped even when it arrives last, and m_checking
    // stays true until 2 answers.
    const quint64 mine = ++m_lookup;
    // The lambda captures nothing on purpose: parameters are copied into the coroutine frame,
    // whereas captures would dangle once this temporary closure is gone. The copied lookup also
    // keeps its own captures alive while its task runs, and self turns null if the model is
    // destroyed meanwhile.
    [](QPointer<OlvekPairModel> self, Lookup lookup, quint64 mine) -> QCoro::Task<> {
        auto looking = lookup();
        const OlvekPairing::Routes found = co_await looking;
        if (!self || self->m_lookup != mine) co_return;
        self->m_routes = found.list;
        self->m_problem = found.problem;
        self->m_checking = false;
        Q_EMIT self->changed();
    }(this, m_lookupRoutes, mine);
}

void OlvekPairModel::newCode()
{
    if (m_olvek) m_olvek->pairing().newCode();
    load();
}

OlvekPairModel::Panel OlvekPairModel::panel() const
{
    Panel panel;
    // A running lookup hides even a valid code, since a link made now could carry the previous
    // lookup's routes.
    if (m_checking || !m_olvek) return panel;
    if (m_olvek->pairing().code()) {
        // A code exists here, so pairURL() gives nothing only when shownRoutes() is empty; the
        // lookup's problem is then the message, if it has one.
        panel.link = m_olvek->pairing().pairURL(shownRoutes());
        panel.kind = panel.link ? Panel::Kind::code : Panel::Kind::message;
        if (!panel.link) panel.text = m_problem.value_or(QStringLiteral("No address for this computer yet."));
        return panel;
    }
    panel.kind = Panel::Kind::spent;
    panel.text = m_olvek->devices().isEmpty() ? QStringLiteral("This code ran out.") : QStringLiteral("Paired!");
    panel.note = QStringLiteral("Press New code to pair another iPhone.");
    return panel;
}

QString OlvekPairModel::intro() const
{
    return QStringLiteral("Open Olvek on your iPhone and scan this. Then you can call ") + Mirel::name() +
           QStringLiteral(" from your phone, through Tailscale, straight to this computer.");
}

bool OlvekPairModel::callsOff() const
{
    return !Features::on(Feature::phone);
}

QString OlvekPairModel::callsButton() const
{
    return QStringLiteral("Turn on Calls with ") + Mirel::name();
}

std::optional<QString> OlvekPairModel::worksUntil() const
{
    if (!m_olvek || !m_olvek->pairing().code()) return std::nullopt;
    const QDateTime exp = m_olvek->pairing().code()->exp.toLocalTime();
    return QStringLiteral("Works once, until ") + Dates::time(exp.time()) + u'.';
}

QString OlvekPairModel::reachText(const Relay& relay) const
{
    if (!relay.url.isEmpty())
        return QStringLiteral("Through Dezuredadur (") + relay.status.toLower() +
               QStringLiteral("), and Tailscale when your iPhone is on it.");
    return QStringLiteral("Your iPhone needs the Tailscale app, connected to the same tailnet as this computer.");
}

QList<OlvekPairModel::Row> OlvekPairModel::rows() const
{
    QList<Row> rows;
    if (!m_olvek) return rows;
    const QDateTime now = Time::now();
    // Device times are Unix seconds with a fraction: 1700000000.5 becomes 1700000000500 ms.
    const auto at = [](double seconds) { return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)); };
    for (const Olvek::Device& device : m_olvek->devices())
        rows << Row{device.device_id, device.device_name,
                    QStringLiteral("Paired ") + RelativeDate::text(at(device.paired_at), now) + QStringLiteral(" · last seen ") +
                        RelativeDate::text(at(device.last_seen), now),
                    device.voip.has_value()};
    return rows;
}

QString OlvekPairModel::callTip() const
{
    return Mirel::name() + QStringLiteral(" rings this iPhone like a phone call");
}

std::optional<QString> OlvekPairModel::footnote(const QString& ringStatus) const
{
    if (!m_olvek || m_olvek->devices().isEmpty()) return std::nullopt;
    // A ring status outranks the hint about a missing key.
    if (!ringStatus.isEmpty()) return ringStatus;
    if (!APNs::keyFile())
        return QStringLiteral("Needs the APNs key: put AuthKey_<KEYID>.p8 in ") + APNs::tildePath(APNs::dir()) +
               QStringLiteral(" so ") + Mirel::name() + QStringLiteral(" can ring your iPhone.");
    return std::nullopt;
}
