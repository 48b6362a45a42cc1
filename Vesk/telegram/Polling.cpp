// The long-polling loop: each reply's updates handed on in order, the offset moved on.
#include "telegram/Bridge.h"

#include "base/Http.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QPromise>
#include <algorithm>
#include <memory>
#include <utility>
#include <qcoro/qcorofuture.h>

namespace Telegram {

namespace {

constexpr int maxUpdates = 100;
// An empty answer sooner than this did not wait as a long poll does.
constexpr qint64 quickMs = 1000;

// The wait after the n-th quick empty answer in a row (from 0): 1, 2, then 4 s.
int quietMs(int n)
{
    return 1000 << std::min(n, 2);
}

QJsonArray commands()
{
    const char* table[][2] = {
        {"missions", "What's in flight, with each mission's last report"},
        {"pull", "Run a mission now: /pull ai agents"},
        {"ask", "Ask a mission, with its reports as background: /ask ai agents what's new on MCP"},
        {"brief", "One summary across every mission's latest report"},
        {"meeting", "Call your mission leads into the meeting room: /meeting or /meeting vesk"},
        {"decide", "Answer the board: /decide D1 yes, D2 wait"},
        {"new", "Start a fresh conversation"},
        {"help", "What you can do here"},
    };
    QJsonArray list;
    for (const auto& row : table)
        list.append(QJsonObject{{"command", QString::fromUtf8(row[0])}, {"description", QString::fromUtf8(row[1])}});
    return list;
}

}  // namespace

QCoro::Task<> Bridge::pause(int ms, QPointer<QObject> scope)
{
    if (!scope) co_return;
    auto promise = std::make_shared<QPromise<void>>();
    auto done = std::make_shared<bool>(false);
    const auto finish = [promise, done] {
        if (*done) return;
        *done = true;
        promise->finish();
    };
    promise->start();
    QFuture<void> future = promise->future();
    std::unique_ptr<QObject> timer = m_schedule(ms, finish);
    // A cancelled task's pause ends at once.
    QObject::connect(scope, &QObject::destroyed, timer.get(), finish);
    co_await future;
}

QCoro::Task<> Bridge::poll(QPointer<QObject> scope)
{
    static const QJsonArray kinds{"message", "callback_query", "business_connection", "business_message"};
    int quiet = 0;  // quick answers without updates in a row
    while (scope) {
        m_lastCycle = Time::now();
        const QDateTime asked = m_lastCycle;
        QJsonObject params{{"offset", m_offset}, {"timeout", 50}, {"allowed_updates", kinds}};
        if (m_pollLimit) params.insert("limit", *m_pollLimit);
        const auto over = std::make_shared<bool>(false);
        auto asking = m_api.post(QStringLiteral("getUpdates"), "application/json", Json::compact(params), true, scope, over);
        const std::optional<QJsonObject> reply = co_await asking;
        if (!scope) co_return;
        if (*over) {
            // Too large to take: at once again for fewer updates; when one alone is too large, wait a little.
            if (!std::exchange(m_refusing, true))
                Log::line(QStringLiteral("telegram: getUpdates reply over 8 MB refused; asking for fewer updates"));
            const int limit = m_pollLimit.value_or(maxUpdates);
            if (limit > 1) {
                m_pollLimit = std::max(1, limit / 10);
                continue;
            }
            auto pausing = pause(quietMs(quiet++), scope);
            co_await pausing;
            continue;
        }
        m_refusing = false;
        if (!reply) {
            auto pausing = pause(5000, scope);
            co_await pausing;
            continue;
        }
        if (reply->value("ok") != QJsonValue(true)) {
            const QJsonValue d = reply->value("description");
            const QString description = d.isString() ? d.toString() : QStringLiteral("unknown error");
            setStatus(description.contains(QStringLiteral("Conflict")) ? QStringLiteral("Another program is polling this bot")
                                                                       : description);
            auto pausing = pause(5000, scope);
            co_await pausing;
            continue;
        }
        const bool empty = reply->value("result").toArray().isEmpty();
        if (!empty) {
            m_pollLimit.reset();
            quiet = 0;
        }
        const qint64 before = m_offset;
        auto handling = dispatch(*reply, scope);
        co_await handling;
        if (!scope) co_return;
        // Updates that moved nothing on (no usable id, or all handled before) would
        // come back at once: wait as after an error.
        if (!empty && m_offset == before) {
            auto pausing = pause(5000, scope);
            co_await pausing;
            continue;
        }
        if (!empty) continue;
        // An empty answer that came at once would otherwise make the loop spin.
        if (asked.msecsTo(Time::now()) >= quickMs) {
            quiet = 0;
            continue;
        }
        auto pausing = pause(quietMs(quiet++), scope);
        co_await pausing;
    }
}

QCoro::Task<> Bridge::dispatch(QJsonObject reply, QPointer<QObject> scope)
{
    const bool scoped = !scope.isNull();
    const QPointer<Bridge> self(this);
    const QJsonArray updates = reply.value("result").toArray();
    // Below the offset asked with, or twice in one reply: handled already.
    const qint64 confirmed = m_offset;
    QSet<qint64> taken;
    // A reply is bounded: past the hundred updates getUpdates gives at most, the rest waits for the next request.
    for (qsizetype i = 0; i < updates.size() && i < maxUpdates; ++i) {
        const QJsonObject update = updates[i].toObject();
        const QJsonValue id = update.value("update_id");
        const std::optional<qint64> n = id.isDouble() ? Json::wholeNumberOf(id) : std::nullopt;
        if (!n) {
            // Without an id the offset cannot move past it: it would come back, and be answered, for ever.
            if (!std::exchange(m_skippedUpdate, true)) Log::line(QStringLiteral("telegram: an update without a usable id skipped"));
            continue;
        }
        m_skippedUpdate = false;
        if (*n < confirmed || taken.contains(*n)) continue;
        taken.insert(*n);
        m_offset = std::max(m_offset, *n + 1);
        if (update.value("message").isObject()) {
            auto handling = m_messages.handle(update.value("message").toObject(), scope);
            co_await handling;
            if (!self || m_api.closing() || (scoped && !scope)) co_return;
        }
        if (update.value("callback_query").isObject()) {
            auto rating = m_reports.rated(update.value("callback_query").toObject());
            co_await rating;
            if (!self || m_api.closing() || (scoped && !scope)) co_return;
        }
        if (update.value("business_connection").isObject()) {
            auto connecting = m_business.connection(update.value("business_connection").toObject());
            co_await connecting;
            if (!self || m_api.closing() || (scoped && !scope)) co_return;
        }
        // Answered on its own time: the loop goes on meanwhile.
        if (update.value("business_message").isObject()) m_business.message(update.value("business_message").toObject());
    }
}

void Bridge::networkChanged(const QString& description, bool satisfied)
{
    const QString text = satisfied ? description : description + QStringLiteral(" (down)");
    if (text == m_lastPath) return;
    const QString old = std::exchange(m_lastPath, text);
    if (old.isEmpty() || !satisfied || !m_poller) return;
    Log::line(QStringLiteral("telegram: network changed (%1), restarting").arg(text));
    restartPoller();
}

QCoro::Task<> Bridge::startUpCalls()
{
    const QPointer<Bridge> self(this);
    auto asking = m_api.call(QStringLiteral("getMe"), QJsonObject());
    const std::optional<QJsonObject> me = co_await asking;
    if (!self || self->m_api.closing()) co_return;
    if (me && me->value("username").isString()) {
        m_botName = me->value("username").toString();
        Q_EMIT changed();
    }
    auto setting = m_api.call(QStringLiteral("setMyCommands"), QJsonObject{{"commands", commands()}});
    co_await setting;
}

}  // namespace Telegram
