#include "board/ChecklistReply.h"

#include "base/Json.h"

ChecklistReply ChecklistReply::read(const QByteArray& out)
{
    const QJsonObject object = Json::parseObject(out).value_or(QJsonObject());
    ChecklistReply reply;
    reply.name = lastComponent(Json::textOf(object.value(QStringLiteral("name"))).value_or(QString()));
    reply.workspace = Json::textOf(object.value(QStringLiteral("workspace")));
    reply.repoTag = Json::textOf(object.value(QStringLiteral("repo")));
    reply.repos = Json::textListOf(object.value(QStringLiteral("repos"))).value_or(QStringList());
    // A card that does not read makes the whole list unreadable; the board then
    // keeps the cards it showed rather than going blank on a bad reply.
    const QJsonValue items = object.value(QStringLiteral("items"));
    if (items.isArray()) reply.items = ChecklistItem::decodeList(items.toArray());
    return reply;
}

QString ChecklistReply::lastComponent(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty()) return parts.last();
    return path.isEmpty() ? QString() : QStringLiteral("/");
}
