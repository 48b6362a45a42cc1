/*
 * Reads and writes the whole map of allowed phones as one JSON object. The two calls share a flag:
 * load() notes that the file was no JSON object, and the next save() moves that file aside before
 * writing. Nothing is cached, so the caller owns the map and must pass all of it to save(), as
 * entries left out vanish from the file.
 */
#include "phone/RelayPeers.h"

#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

RelayPeerMap RelayPeers::load()
{
    RelayPeerMap peers;
    const Files::Read<QByteArray> read = Files::contents(m_path);
    if (!read.hasValue()) return peers;
    const auto object = Json::parseObject(*read);
    if (!object) {
        m_keepBad = true;
        Log::line(QStringLiteral("dezuredadur: ") + QFileInfo(m_path).fileName() + QStringLiteral(" is not a JSON object; it is kept as ") +
                  QFileInfo(m_path).fileName() + QStringLiteral(".bad"));
        return peers;
    }
    for (auto it = object->begin(); it != object->end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QJsonValue key = entry.value(QStringLiteral("key"));
        const QJsonValue device = entry.value(QStringLiteral("device_id"));
        // toObject() turns a non-object into an empty object, so the type is checked on the value
        // itself.
        if (!it.value().isObject() || !key.isString() || !(device.isString() || device.isUndefined())) continue;
        peers.insert(it.key(), RelayPeer{key.toString(), device.isString() ? std::optional(device.toString()) : std::nullopt});
    }
    return peers;
}

bool RelayPeers::save(const RelayPeerMap& peers)
{
    if (m_keepBad) {
        // Cleared first, so the good file written below isn't moved aside by a later save.
        m_keepBad = false;
        const QString bad = m_path + QStringLiteral(".bad");
        // QFile::rename() refuses to overwrite, so an earlier ".bad" has to go first.
        QFile::remove(bad);
        QFile::rename(m_path, bad);
    }
    QJsonObject object;
    for (auto it = peers.begin(); it != peers.end(); ++it) {
        QJsonObject entry{{QStringLiteral("key"), it->key}};
        if (it->deviceId) entry.insert(QStringLiteral("device_id"), *it->deviceId);
        object.insert(it.key(), entry);
    }
    return Files::writeAtomic(m_path, QJsonDocument(object).toJson(QJsonDocument::Compact), Files::Private);
}
