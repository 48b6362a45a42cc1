/*
 * Holds the debts in three hashes and converts them to and from one JSON file. The methods that
 * add or settle a debt change memory only, so a caller must call save afterwards for the change to
 * survive a restart. Reading is static and all or nothing: it yields a separate Record, from which
 * restore takes the three hashes, while the pending turns and sentFirst are left to the caller. A
 * watched pull lives in two hashes under the same mission key, which are changed together.
 */
#include "telegram/Owed.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <cmath>

namespace Telegram {

namespace {

// 1 January 2001 00:00:00 UTC, in seconds since the Unix epoch: the file's times count from it.
constexpr qint64 owedEpoch = 978307200;

// A single value that isn't a string rejects the whole object, and with it the file. A missing key
// arrives as undefined, which is no object, so it is rejected too; an empty object is fine.
std::optional<QHash<QString, QString>> owedTexts(const QJsonValue& value)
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

}  // namespace

QString Owed::file() { return QDir(Flavor::ownHome()).filePath(QStringLiteral("telegram-owed.json")); }

std::optional<Owed::Record> Owed::read()
{
    const std::optional<QByteArray> bytes = Files::read(file());
    if (!bytes) return std::nullopt;
    const std::optional<QJsonObject> o = Json::parseObject(*bytes);
    if (!o || !o->value("pending").isArray() || !o->value("pullSince").isObject()) return std::nullopt;
    Record owed;
    for (const QJsonValue& item : o->value("pending").toArray()) {
        const std::optional<Incoming> turn = Incoming::fromJson(item);
        if (!turn) return std::nullopt;
        owed.pending << *turn;
    }
    const auto waiting = owedTexts(o->value("waiting"));
    const auto pullWatch = owedTexts(o->value("pullWatch"));
    if (!waiting || !pullWatch) return std::nullopt;
    owed.waiting = *waiting;
    owed.pullWatch = *pullWatch;
    const QJsonObject since = o->value("pullSince").toObject();
    for (auto it = since.begin(); it != since.end(); ++it) {
        if (!it->isDouble() || !std::isfinite(it->toDouble())) return std::nullopt;
        const double ms = (it->toDouble() + double(owedEpoch)) * 1000.0;
        // Converting a double outside the range of qint64 is undefined, so the bound must come
        // before the cast. A stored 0 becomes 978307200000 ms, the start of 2001.
        if (std::abs(ms) > 8.0e15) return std::nullopt;
        owed.pullSince.insert(it.key(), QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC));
    }
    const QJsonValue sentFirst = o->value("sentFirst");
    // Unlike the other keys this one may be absent or null, which reads as false; another type
    // rejects the file.
    if (!sentFirst.isUndefined() && !sentFirst.isNull() && !sentFirst.isBool()) return std::nullopt;
    owed.sentFirst = sentFirst.toBool(false);
    return owed;
}

QSet<QString> Owed::runs() const
{
    QSet<QString> ids;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it) ids.insert(it.key());
    return ids;
}

std::optional<QString> Owed::settle(const QString& runID)
{
    const auto it = m_waiting.constFind(runID);
    if (it == m_waiting.cend()) return std::nullopt;
    // The label is copied before the erase, which invalidates the iterator. A second call for the
    // same run finds nothing.
    const QString label = *it;
    m_waiting.erase(it);
    return label;
}

void Owed::watchPull(const QString& mission, const QString& label, const QDateTime& since)
{
    // A second pull of the same mission replaces both the label and the start time.
    m_pullSince.insert(mission, since);
    m_pullWatch.insert(mission, label);
}

void Owed::endPull(const QString& mission)
{
    m_pullSince.remove(mission);
    m_pullWatch.remove(mission);
}

void Owed::restore(const Record& record)
{
    // Replaces what is held rather than merging, so debts added before this call are lost.
    m_waiting = record.waiting;
    m_pullWatch = record.pullWatch;
    m_pullSince = record.pullSince;
}

void Owed::save(const std::optional<Incoming>& current, const QList<Incoming>& queue) const
{
    QJsonArray pending;
    // The current turn must come first, because sentFirst speaks of the first entry: current A
    // with queue B, C is saved as A, B, C and true.
    if (current) pending.append(current->toJson());
    for (const Incoming& turn : queue) pending.append(turn.toJson());
    QJsonObject waiting, pullWatch, pullSince;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it) waiting.insert(it.key(), it.value());
    for (auto it = m_pullWatch.cbegin(); it != m_pullWatch.cend(); ++it) pullWatch.insert(it.key(), it.value());
    for (auto it = m_pullSince.cbegin(); it != m_pullSince.cend(); ++it)
        pullSince.insert(it.key(), double(it.value().toMSecsSinceEpoch()) / 1000.0 - double(owedEpoch));
    // pullSince needs no test of its own, since watchPull and endPull keep its keys in step with
    // pullWatch.
    if (pending.isEmpty() && waiting.isEmpty() && pullWatch.isEmpty()) {
        QFile::remove(file());
        return;
    }
    const QJsonObject owed{{"pending", pending}, {"waiting", waiting}, {"pullWatch", pullWatch},
                           {"pullSince", pullSince}, {"sentFirst", current.has_value()}};
    Files::writeAtomic(file(), Json::compact(owed), Files::Private);
}

}  // namespace Telegram
