/*
 * Keeps the bot's settings in one JSON file. The static checks read the file afresh on each call
 * and leave any Link object alone, while load and save move the whole set of fields between the
 * file and the members. A change to a member reaches the disk only when save is called, and save
 * replaces the whole file, so load has to come before it or the stored values are lost.
 */
#include "telegram/Link.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QDir>
#include <QFile>

namespace Telegram {

QString Link::file() { return QDir(Flavor::ownHome()).filePath(QStringLiteral("telegram.json")); }

QJsonObject Link::read()
{
    const std::optional<QByteArray> bytes = Files::read(file());
    if (!bytes) return {};
    return Json::parseObject(*bytes).value_or(QJsonObject());
}

bool Link::configured()
{
    const QJsonValue token = read().value("token");
    // Only the shape is tested, a string with a colon in it; nobody is asked whether the token
    // works.
    return token.isString() && token.toString().contains(u':');
}

bool Link::hasOwner()
{
    const std::optional<QByteArray> bytes = Files::read(file());
    const QJsonObject o = bytes ? Json::parseObject(*bytes).value_or(QJsonObject()) : QJsonObject();
    return o.value("token").isString() && o.value("token").toString().contains(u':') && o.contains("owner");
}

bool Link::load()
{
    const QJsonObject o = read();
    const QJsonValue tokenValue = o.value("token");
    if (!tokenValue.isString() || !tokenValue.toString().contains(u':')) return false;
    token = tokenValue.toString();
    // A missing key, a wrong type or a fraction gives none, so load also clears members that the
    // file doesn't hold.
    const auto number = [&](const char* key) -> std::optional<qint64> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isDouble() ? Json::wholeNumberOf(v) : std::nullopt;
    };
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    ownerID = number("owner");
    ownerName = text("owner_name");
    chatID = number("chat");
    groupID = number("group");
    topics.clear();
    const QJsonObject stored = o.value("topics").toObject();
    // A topic without a whole-number id is skipped and the others are kept.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (const std::optional<qint64> id = it->isDouble() ? Json::wholeNumberOf(*it) : std::nullopt)
            topics.insert(it.key(), *id);
    sessionID = text("session");
    businessID = text("business");
    return true;
}

void Link::save() const
{
    QJsonObject o{{"token", token.value_or(QString())}};
    if (ownerID) o.insert("owner", *ownerID);
    if (ownerName) o.insert("owner_name", *ownerName);
    if (chatID) o.insert("chat", *chatID);
    // Topics are written only along with their group; once the group is reset, the next save drops
    // both from the file.
    if (groupID) {
        o.insert("group", *groupID);
        QJsonObject stored;
        for (auto it = topics.cbegin(); it != topics.cend(); ++it) stored.insert(it.key(), it.value());
        o.insert("topics", stored);
    }
    if (sessionID) o.insert("session", *sessionID);
    if (businessID) o.insert("business", *businessID);
    // Created private from the start; an older file readable by others is narrowed too.
    if (Files::writeAtomic(file(), Json::write(o), Files::Private)) QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace Telegram
