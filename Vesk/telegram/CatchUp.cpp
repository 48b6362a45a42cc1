// After a restart: what finished meanwhile is posted, what still runs is watched,
// and the messages left unanswered are asked again.
#include "telegram/Bridge.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"

#include <cmath>

namespace Telegram {

namespace {

// 1 January 2001 00:00:00 UTC, in seconds since the Unix epoch.
constexpr qint64 referenceEpoch = 978307200;

struct Owed {
    QList<Incoming> pending;
    QHash<QString, QString> waiting;
    QHash<QString, QString> pullWatch;
    QHash<QString, QDateTime> pullSince;
    bool sentFirst = false;
};

std::optional<QHash<QString, QString>> texts(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    QHash<QString, QString> out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it->isString()) return std::nullopt;
        out.insert(it.key(), it->toString());
    }
    return out;
}

std::optional<Owed> readOwed(const QString& path)
{
    const std::optional<QByteArray> bytes = Files::read(path);
    if (!bytes) return std::nullopt;
    const std::optional<QJsonObject> o = Json::parseObject(*bytes);
    if (!o || !o->value("pending").isArray() || !o->value("pullSince").isObject()) return std::nullopt;
    Owed owed;
    for (const QJsonValue& item : o->value("pending").toArray()) {
        const std::optional<Incoming> turn = Incoming::fromJson(item);
        if (!turn) return std::nullopt;
        owed.pending << *turn;
    }
    const auto waiting = texts(o->value("waiting"));
    const auto pullWatch = texts(o->value("pullWatch"));
    if (!waiting || !pullWatch) return std::nullopt;
    owed.waiting = *waiting;
    owed.pullWatch = *pullWatch;
    const QJsonObject since = o->value("pullSince").toObject();
    for (auto it = since.begin(); it != since.end(); ++it) {
        if (!it->isDouble() || !std::isfinite(it->toDouble())) return std::nullopt;
        const double ms = (it->toDouble() + double(referenceEpoch)) * 1000.0;
        if (std::abs(ms) > 8.0e15) return std::nullopt;
        owed.pullSince.insert(it.key(), QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC));
    }
    const QJsonValue sentFirst = o->value("sentFirst");
    if (!sentFirst.isUndefined() && !sentFirst.isNull() && !sentFirst.isBool()) return std::nullopt;
    owed.sentFirst = sentFirst.toBool(false);
    return owed;
}

}  // namespace

void Bridge::catchUp()
{
    const std::optional<Owed> owed = readOwed(owedFile());
    if (!owed) return;
    m_restoring = true;
    m_waiting = owed->waiting;
    m_pullWatch = owed->pullWatch;
    m_pullSince = owed->pullSince;
    m_restoring = false;

    AgentStore& store = AgentStore::shared();
    store.refresh();
    QList<std::pair<QString, Run>> finished;
    for (auto it = owed->waiting.cbegin(); it != owed->waiting.cend(); ++it) {
        std::optional<std::pair<QString, Run>> found;
        for (auto runs = store.runs().cbegin(); runs != store.runs().cend() && !found; ++runs)
            for (const Run& run : *runs)
                if (run.id == it.key()) {
                    found = std::pair(runs.key(), run);
                    break;
                }
        if (!found) {
            m_waiting.remove(it.key());
            saveOwed();
        } else if (found->second.status != QLatin1String("working")) {
            finished << *found;
        }
    }
    for (auto it = owed->pullSince.cbegin(); it != owed->pullSince.cend(); ++it) {
        std::optional<Agent> agent;
        for (const Agent& a : store.allMissions())
            if (a.name == it.key()) agent = a;
        if (!agent) continue;
        // Run ids carry whole seconds; the run /pull started may be stamped a little before it was asked.
        const QDateTime asked = QDateTime::fromSecsSinceEpoch(it->toSecsSinceEpoch(), Qt::UTC).addSecs(-2);
        std::optional<Run> newest;
        QDateTime newestDate;
        for (const Run& run : store.pulls(*agent)) {
            const QDateTime date = run.date().value_or(QDateTime());
            if (!date.isValid() || date < asked || run.satellite()) continue;
            if (!newest || date > newestDate) {
                newest = run;
                newestDate = date;
            }
        }
        if (newest && newest->status != QLatin1String("working")) finished << std::pair(it.key(), *newest);
    }
    if (!finished.isEmpty()) runsEnded(finished);

    if (!owed->pending.isEmpty()) {
        const qsizetype count = owed->pending.size();
        send(QStringLiteral("I restarted while answering you. Picking up ") +
             (count == 1 ? QStringLiteral("your message") : QStringLiteral("your ") + QString::number(count) + QStringLiteral(" messages")) +
             QStringLiteral(" now."));
        for (qsizetype i = 0; i < count; ++i) {
            Incoming turn = owed->pending[i];
            if (i == 0 && owed->sentFirst)
                turn.text = QStringLiteral("(") + AppName::shown() +
                            QStringLiteral(" restarted while you were answering this, so it may already be above. Answer it "
                                           "once, as if it just arrived:) ") +
                            turn.text;
            m_queue.append(turn);
            saveOwed();
            next();
        }
    }
    saveOwed();
    Log::line(QStringLiteral("telegram: caught up after a restart (") + QString::number(finished.size()) +
              QStringLiteral(" answer(s) sent, ") + QString::number(m_waiting.size()) + QStringLiteral(" still running, ") +
              QString::number(owed->pending.size()) + QStringLiteral(" message(s) asked again)"));
}

}  // namespace Telegram
