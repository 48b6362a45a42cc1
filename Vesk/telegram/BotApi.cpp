// The Bot API calls, the text sender and the long-polling loop.
#include "telegram/Bridge.h"

#include "base/Http.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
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

constexpr int chunkCharacters = 4000;
constexpr int chunkUnits = 4096;  // what sendMessage takes, counted in UTF-16
constexpr int maxUpdates = 100;
constexpr qint64 replyBytes = 8 * 1024 * 1024;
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

QStringList Bridge::chunks(const QString& text)
{
    QStringList out;
    QString chunk;
    int count = 0;
    for (const QString& g : Text::graphemes(text)) {
        if (count == chunkCharacters || chunk.size() + g.size() > chunkUnits) {
            out.append(chunk);
            chunk.clear();
            count = 0;
        }
        chunk += g;
        ++count;
    }
    if (!chunk.isEmpty()) out.append(chunk);
    return out;
}

QJsonObject Bridge::rateButtons(const QString& runID, const std::optional<QString>& chosen)
{
    const auto mark = [&](const char* rating) { return chosen == QLatin1String(rating) ? QStringLiteral("✓ ") : QString(); };
    const QJsonArray row{
        QJsonObject{{"text", mark("useful") + QStringLiteral("👍 Useful")}, {"callback_data", "r:" + runID + ":useful"}},
        QJsonObject{{"text", mark("not") + QStringLiteral("👎 Not")}, {"callback_data", "r:" + runID + ":not"}},
    };
    // A keyboard is rows of buttons. Not `QJsonArray{row}`: compilers disagree whether
    // that nests the row or copies it.
    QJsonArray rows;
    rows.append(row);
    return QJsonObject{{"inline_keyboard", rows}};
}

QNetworkAccessManager* Bridge::network()
{
    if (!m_http) m_http = new QNetworkAccessManager(this);
    return m_http;
}

QCoro::Task<std::optional<QJsonObject>> Bridge::call(QString method, QJsonObject params, bool raw, QPointer<QObject> scope)
{
    auto posting = post(method, "application/json", Json::compact(params), raw, scope);
    co_return co_await posting;
}

QCoro::Task<std::optional<QJsonObject>> Bridge::post(QString method, QByteArray contentType, QByteArray body, bool raw,
                                                     QPointer<QObject> scope, std::shared_ptr<bool> over)
{
    const bool scoped = !scope.isNull();
    if (!m_token || m_closing) co_return std::nullopt;
    const QUrl url(apiBase() + QStringLiteral("bot") + *m_token + u'/' + method);
    if (!url.isValid()) co_return std::nullopt;
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", contentType);
    const QPointer<Bridge> self(this);
    auto posting = Http::post(network(), request, body, Http::Limits{60000, replyBytes, over, requestMs, m_schedule}, scope);
    const std::optional<QByteArray> answer = co_await posting;
    if (!self || self->m_closing || (scoped && !scope) || !answer) co_return std::nullopt;
    const std::optional<QJsonObject> reply = Json::parseObject(*answer);
    if (!reply) co_return std::nullopt;
    if (raw) co_return reply;
    if (reply->value("ok") != QJsonValue(true)) {
        const QJsonValue description = reply->value("description");
        Log::line(QStringLiteral("telegram: %1: %2")
                      .arg(method, description.isString() ? description.toString() : QStringLiteral("failed")));
    }
    const QJsonValue result = reply->value("result");
    if (!result.isObject()) co_return std::nullopt;
    co_return result.toObject();
}

QCoro::Task<> Bridge::send(QString text, std::optional<QString> rate, std::optional<qint64> chat,
                           std::optional<qint64> thread, QPointer<QObject> scope)
{
    const bool scoped = !scope.isNull();
    const std::optional<qint64> to = chat ? chat : m_chatID;
    if (!to || text.isEmpty()) co_return;
    const QStringList cut = chunks(text);
    const QPointer<Bridge> self(this);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        QJsonObject params{{"chat_id", *to}, {"text", cut[i]}, {"disable_web_page_preview", true}};
        if (thread) params.insert("message_thread_id", *thread);
        if (rate && i == cut.size() - 1) params.insert("reply_markup", rateButtons(*rate, std::nullopt));
        auto sending = call(QStringLiteral("sendMessage"), params, false, scope);
        co_await sending;
        if (!self || self->m_closing || (scoped && !scope)) co_return;
    }
}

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
        auto asking = post(QStringLiteral("getUpdates"), "application/json", Json::compact(params), true, scope, over);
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
            auto handling = handle(update.value("message").toObject(), scope);
            co_await handling;
            if (!self || m_closing || (scoped && !scope)) co_return;
        }
        if (update.value("callback_query").isObject()) {
            auto rating = rated(update.value("callback_query").toObject());
            co_await rating;
            if (!self || m_closing || (scoped && !scope)) co_return;
        }
        if (update.value("business_connection").isObject()) {
            auto connecting = businessConnection(update.value("business_connection").toObject());
            co_await connecting;
            if (!self || m_closing || (scoped && !scope)) co_return;
        }
        // Answered on its own time: the loop goes on meanwhile.
        if (update.value("business_message").isObject()) businessMessage(update.value("business_message").toObject());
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
    auto asking = call(QStringLiteral("getMe"), QJsonObject());
    const std::optional<QJsonObject> me = co_await asking;
    if (!self || self->m_closing) co_return;
    if (me && me->value("username").isString()) {
        m_botName = me->value("username").toString();
        Q_EMIT changed();
    }
    auto setting = call(QStringLiteral("setMyCommands"), QJsonObject{{"commands", commands()}});
    co_await setting;
}

}  // namespace Telegram
