/*
 * Builds the fleet status as one JSON object and renders that object as an HTML page.
 * `StatusServer::status` gathers the store, the fleet nodes, the bridge and the last limits
 * reading, with `mission` shaping each node; `page` passes the result to `html`, which makes a
 * `card` per mission. The renderer sees nothing but the JSON, so a key renamed in `status` or
 * `mission` must be renamed in `html` or `card` too, or its place on the page stays empty.
 */
#include "phone/StatusPage.h"

#include "app/Dates.h"
#include "agents/AgentStore.h"
#include "agents/StoreViews.h"
#include "app/Fuel.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/Time.h"
#include "fleet/FleetModel.h"
#include "app/Flavor.h"
#include "phone/StatusServer.h"
#include "telegram/Telegram.h"

#include <QJsonArray>
#include <cmath>

namespace StatusPage {
namespace {

// Stops inside an open h1, which `html` completes with the counts and closes. The page reloads
// itself every 10 seconds. The rules for .working, .waiting, .complete and .error match the
// mission's status text, which `card` writes as a class; another status keeps the dim dot.
const char* const head = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="refresh" content="10">
<title>Tromble · fleet</title>
<style>
:root{--bg:#f6f6f4;--card:#fff;--fg:#1b1b1b;--dim:#6b6b6b;--line:#e3e3df;--accent:#2f6fe4;--ok:#2e9d57;--warn:#d9822b;--bad:#d64545}
@media (prefers-color-scheme: dark){:root{--bg:#1c1c1e;--card:#2a2a2d;--fg:#eee;--dim:#9a9a9f;--line:#3a3a3d}}
body{background:var(--bg);color:var(--fg);font:15px/1.45 -apple-system,system-ui,sans-serif;padding:16px;max-width:760px;margin:0 auto}
h1{font-size:20px;margin:4px 0}
.sub{color:var(--dim);font-size:13px;margin-bottom:14px}
.card{background:var(--card);border:1px solid var(--line);border-radius:12px;padding:12px 14px;margin:10px 0}
.top{display:flex;gap:8px;align-items:center}
.kind{color:var(--dim);font-size:12px;margin-left:auto}
.dot{width:9px;height:9px;border-radius:50%;background:var(--dim)}
.working .dot{background:var(--warn)}.waiting .dot{background:var(--accent)}.complete .dot{background:var(--ok)}.error .dot{background:var(--bad)}
.meta{color:var(--dim);font-size:13px;margin-top:3px}
.chip{background:var(--line);border-radius:9px;padding:1px 7px;margin-left:4px;font-size:12px}
pre{white-space:pre-wrap;font:13px/1.4 -apple-system,system-ui,sans-serif;margin:6px 0 0}
summary{cursor:pointer;color:var(--accent);font-size:13px;margin-top:6px}
</style></head><body>
<h1>Fleet · )";

// A missing key gives an undefined value, which `plain` turns into empty text, so a card still
// renders with a gap.
QString e(const QJsonObject& object, const QString& key)
{
    return escape(plain(object.value(key)));
}

QString card(const QJsonObject& m)
{
    QString chips;
    for (const QJsonValue& satellite : m.value(QStringLiteral("satellites")).toArray())
        chips += QStringLiteral("<span class=\"chip\">") + e(satellite.toObject(), QStringLiteral("name")) + QStringLiteral("</span>");
    QString text = QStringLiteral("<section class=\"card ") + e(m, QStringLiteral("status")) + QStringLiteral("\">\n");
    text += QStringLiteral("  <div class=\"top\"><span class=\"dot\"></span><b>") + e(m, QStringLiteral("title")) +
            QStringLiteral("</b><span class=\"kind\">") + e(m, QStringLiteral("kind")) + QStringLiteral("</span></div>\n");
    text += QStringLiteral("  <div class=\"meta\">") + e(m, QStringLiteral("schedule")) + QStringLiteral(" · last ") +
            e(m, QStringLiteral("last_label")) + QStringLiteral(" · next ") + e(m, QStringLiteral("next_label")) +
            QStringLiteral("</div>\n");
    text += QStringLiteral("  <div class=\"meta\">") + e(m, QStringLiteral("sources")) + u' ' + chips + QStringLiteral("</div>\n");
    // The singular is chosen on the rendered text: 1 gives "1 report", while 0 and 2 give
    // "reports".
    text += QStringLiteral("  <div class=\"meta\">") + e(m, QStringLiteral("reports"))
            + (plain(m.value(QStringLiteral("reports"))) == QLatin1String("1") ? QStringLiteral(" report · ") : QStringLiteral(" reports · ")) +
            e(m, QStringLiteral("read")) + QStringLiteral(" read · ") + e(m, QStringLiteral("useful")) +
            QStringLiteral(" useful · fuel ") + e(m, QStringLiteral("fuel_label")) + QStringLiteral("</div>\n");
    if (m.contains(QStringLiteral("latest")))
        text += QStringLiteral("  <details><summary>Latest report</summary><pre>") + e(m, QStringLiteral("latest")) +
                QStringLiteral("</pre></details>\n");
    text += QStringLiteral("</section>");
    return text;
}

}  // namespace

QString escape(const QString& text)
{
    QString out = text;
    // The ampersand has to go first. "a<b" becomes "a&lt;b"; in the other order the new entity's
    // own ampersand would be replaced again, giving "a&amp;lt;b".
    out.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return out;
}

QString plain(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON numbers are doubles. Whole ones below 9e15, which is under 2^53 and so exact, are
        // printed as integers: 1234567 stays "1234567", where a short float format could turn to
        // an exponent. The size test also keeps the cast within qint64.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9e15)
            return QString::number(qint64(number));
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, undefined, arrays and objects all come out empty.
    default: return QString();
    }
}

QString isoUTC(const QDateTime& time)
{
    // The conversion to UTC comes first, because the Z is a quoted literal that the format writes
    // whatever the zone: 14:05:00 at UTC+2 gives "T12:05:00Z".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QJsonObject mission(const FleetNode& node, const MissionState::Worth& worth, const std::optional<QString>& latest,
                    bool inTokens)
{
    QJsonArray satellites;
    // A node without a children list gets an empty array, so readers always find `satellites`.
    for (const FleetNode& child : node.children.value_or(QList<FleetNode>()))
        satellites.append(QJsonObject{{QStringLiteral("name"), child.title},
                                      {QStringLiteral("status"), child.status},
                                      {QStringLiteral("last_label"), child.lastLabel()}});
    // Half away from zero, which std::round does.
    const double usd = std::round(worth.cost * 100.0) / 100.0;
    // `last` is null for a node without a last time, but the key stays. Dollars and tokens are
    // both sent as numbers; `inTokens` decides just which of them the label shows.
    QJsonObject object{
        {QStringLiteral("title"), node.title},
        {QStringLiteral("kind"), node.kind},
        {QStringLiteral("status"), node.status},
        {QStringLiteral("sources"), node.sources},
        {QStringLiteral("schedule"), node.schedule},
        {QStringLiteral("last"), node.last ? QJsonValue(isoUTC(*node.last)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("last_label"), node.lastLabel()},
        {QStringLiteral("next_label"), node.nextLabel()},
        {QStringLiteral("reports"), worth.reports},
        {QStringLiteral("read"), worth.read},
        {QStringLiteral("useful"), worth.useful},
        {QStringLiteral("not_useful"), worth.notUseful},
        {QStringLiteral("fuel_usd"), usd},
        {QStringLiteral("fuel_tokens"), worth.tokens},
        {QStringLiteral("fuel_label"), inTokens ? Fuel::count(worth.tokens) + QStringLiteral(" tokens")
                                                : QString::asprintf("$%.2f at API prices", worth.cost)},
        {QStringLiteral("satellites"), satellites},
    };
    // Left out rather than set to null when there is no text, since `card` tests for the key to
    // decide whether to show the report.
    if (latest) object.insert(QStringLiteral("latest"), Text::graphemeCut(*latest, latestCharacters));
    return object;
}

QString relay(bool enabled, const std::optional<QString>& botName)
{
    if (!enabled) return QStringLiteral("off");
    return botName ? QStringLiteral("Telegram @") + *botName : QStringLiteral("Telegram");
}

std::optional<QJsonObject> limitsIn(const QByteArray& text)
{
    // A file that ends in a newline splits into a last, empty piece, so "A\nB\n" gives A, B and an
    // empty one; the backward walk skips that and reads B.
    const QList<QByteArray> lines = text.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->isEmpty()) continue;
        const QJsonDocument document = QJsonDocument::fromJson(*it);
        // Only the last non-empty line is tried. When it does not parse as an object, the answer
        // is nothing rather than an older reading.
        if (!document.isObject()) return std::nullopt;
        return document.object();
    }
    return std::nullopt;
}

QString html(const QJsonObject& status, const QString& updated)
{
    const QJsonArray missions = status.value(QStringLiteral("missions")).toArray();
    QStringList cards;
    for (const QJsonValue& m : missions) cards << card(m.toObject());

    QString limits;
    // The value is null when there is no reading, so the type is tested before it is used.
    if (status.value(QStringLiteral("limits")).isObject()) {
        QStringList shown;
        const QJsonObject reading = status.value(QStringLiteral("limits")).toObject();
        for (auto it = reading.begin(); it != reading.end(); ++it) {  // keys in sorted order
            // `at` is skipped because each remaining entry is printed as a percentage. A reading
            // that holds nothing else leaves `limits` empty and shows as "no reading yet".
            if (it.key() == QLatin1String("at")) continue;
            shown << escape(it.key()) + QStringLiteral(" <b>") + escape(plain(it.value())) + QStringLiteral("%</b>");
        }
        limits = shown.join(QStringLiteral(" · "));
    }
    const QJsonValue watching = status.value(QStringLiteral("watching"));
    // Shown only above zero: 3 up and 2 watching give "Fleet · 3 up · 2 watching", and with none
    // watching the heading ends after "up".
    const QString watchingText = watching.isDouble() && watching.toInteger() > 0
                                     ? QStringLiteral(" · ") + QString::number(watching.toInteger()) + QStringLiteral(" watching")
                                     : QString();

    // The literal holds a non-ASCII dot, so it is decoded as UTF-8.
    QString page = QString::fromUtf8(head);
    page += e(status, QStringLiteral("up")) + QStringLiteral(" up") + watchingText + QStringLiteral("</h1>\n");
    page += QStringLiteral("<div class=\"sub\">Relay: ") + e(status, QStringLiteral("relay")) + QStringLiteral(" · fuel: ") +
            (limits.isEmpty() ? QStringLiteral("no reading yet") : limits) + QStringLiteral(" · updated ") + escape(updated) +
            QStringLiteral("</div>\n");
    page += cards.isEmpty() ? QStringLiteral("<p class=\"sub\">Nothing in flight.</p>") : cards.join(u'\n');
    page += QStringLiteral("\n<p class=\"sub\">Read-only, from Tromble on this computer. <a href=\"/status.json\">status.json</a></p>\n");
    page += QStringLiteral("</body></html>\n");
    return page;
}

}  // namespace StatusPage

std::optional<QJsonObject> StatusServer::latestLimits()
{
    const Files::Read<QByteArray> read = Files::contents(Flavor::data() + QStringLiteral("/usage/limits.jsonl"));
    // A missing and an unreadable file are treated alike, and both are ruled out before the
    // contents are taken.
    if (read.isMissing() || read.isUnreadable()) return std::nullopt;
    return StatusPage::limitsIn(*read);
}

QJsonObject StatusServer::status()
{
    const AgentStore& store = AgentStore::shared();
    QJsonObject object{{QStringLiteral("at"), StatusPage::isoUTC(Time::now())}};
    const StoreViews::InFlight flight = store.views().inFlight();
    object.insert(QStringLiteral("up"), flight.up);
    object.insert(QStringLiteral("watching"), flight.watching);
    // Read once before the loop, so all missions in one answer are labelled in the same unit.
    const bool inTokens = Fuel::inTokens();
    QJsonArray missions;
    for (const FleetNode& node : FleetModel::nodes(store)) {
        const MissionState::Worth worth = store.missionState().worth(node.agent);
        const std::optional<Run> run = store.missionState().latest(node.agent);
        // Stays empty for a mission that has no run yet, and `mission` then omits the report.
        std::optional<QString> latest;
        if (run) latest = run->result();
        missions.append(StatusPage::mission(node, worth, latest, inTokens));
    }
    object.insert(QStringLiteral("missions"), missions);
    object.insert(QStringLiteral("relay"), StatusPage::relay(Telegram::enabled(), Telegram::botName()));
    const auto limits = latestLimits();
    // The key is present even without a reading, as null, which `html` takes as no limits.
    object.insert(QStringLiteral("limits"), limits ? QJsonValue(*limits) : QJsonValue(QJsonValue::Null));
    return object;
}

QString StatusServer::page()
{
    // The status is gathered anew for each page. The clock is read separately for `at` and for the
    // time shown, so the two can differ slightly.
    return StatusPage::html(status(), Dates::timeWithSeconds(Time::now().time()));
}
