#include "history/HistoryFolder.h"

#include "base/Json.h"

#include <QHashFunctions>

std::optional<HistoryFolder> HistoryFolder::decode(const QJsonObject& object)
{
    Json::Reader r(object);
    const auto id = r.requiredText(QStringLiteral("id"));
    const auto name = r.requiredText(QStringLiteral("name"));
    if (!r.ok()) return std::nullopt;
    return HistoryFolder{*id, *name};
}

QJsonObject HistoryFolder::encode() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

size_t qHash(const HistoryFolder& f, size_t seed)
{
    return qHashMulti(seed, f.id, f.name);
}
