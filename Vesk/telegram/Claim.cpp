/*
 * Keeps a claim file for each bot, by which copies of the program tell who is polling it. take()
 * overwrites the file without looking, so a caller that must respect another holder has to ask
 * other() first. A claim left by a dead process doesn't count, and release() removes the file only
 * if it names this process.
 */
#include "telegram/Claim.h"

#include "app/AppName.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"
#include "platform/Processes.h"
#include "telegram/Link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace Telegram {

namespace {

std::optional<qint64> claimedPid(const QString& path)
{
    const std::optional<QByteArray> bytes = Files::read(path);
    if (!bytes) return std::nullopt;
    const std::optional<QJsonObject> claim = Json::parseObject(*bytes);
    if (!claim || !claim->value("pid").isDouble()) return std::nullopt;
    return qint64(qint32(claim->value("pid").toDouble()));
}

}  // namespace

std::optional<QString> Claim::file() const
{
    if (!m_link.token) return std::nullopt;
    // The loop returns on its first pass: a token "123:abc" gives telegram-poller-123.json, so the
    // secret part stays out of the file name. A token with no parts gives no file.
    for (const QString& id : m_link.token->split(u':', Qt::SkipEmptyParts))
        return QDir(Flavor::data()).filePath(QStringLiteral("telegram-poller-%1.json").arg(id));
    return std::nullopt;
}

void Claim::take()
{
    const std::optional<QString> path = file();
    if (!path) return;
    Files::writeAtomic(*path, Json::compact(QJsonObject{{"pid", qint64(::getpid())}, {"app", AppName::shown()}}), Files::Private);
}

std::optional<QString> Claim::other() const
{
    const std::optional<QString> path = file();
    if (!path) return std::nullopt;
    const std::optional<qint64> pid = claimedPid(*path);
    // No claim, an unreadable one and this process's own all mean that no one else is reported.
    if (!pid || *pid == ::getpid()) return std::nullopt;
    Processes& processes = Processes::shared();
    if (!processes.alive(*pid)) return std::nullopt;
    // Only a copy of this program counts: a reused id of anything else does not hold the bot.
    const std::optional<QByteArray> program = processes.program(*pid);
    if (!program || QFileInfo(QFile::decodeName(*program)).canonicalFilePath()
                        != QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        return std::nullopt;
    const QJsonValue app = Json::parseObject(Files::read(*path).value_or(QByteArray())).value_or(QJsonObject()).value("app");
    return app.isString() && !app.toString().isEmpty() ? app.toString() : QStringLiteral("Another copy");
}

void Claim::release()
{
    const std::optional<QString> path = file();
    if (!path) return;
    // A missing or unreadable claim gives an empty optional, which equals no pid, so nothing is
    // removed.
    if (claimedPid(*path) == ::getpid()) QFile::remove(*path);
}

}  // namespace Telegram
