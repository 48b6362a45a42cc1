#include "history/HistoryFiles.h"

#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

HistoryFiles::HistoryFiles(const QString& dataFolder) : m_folder(dataFolder + QStringLiteral("/history")) {}

std::optional<HistoryFiles::Folders> HistoryFiles::decodeFolders(const QByteArray& bytes)
{
    const auto object = Json::parseObject(bytes);
    if (!object) return std::nullopt;
    const QJsonValue list = object->value(QStringLiteral("folders"));
    const QJsonValue map = object->value(QStringLiteral("sessions"));
    if (!list.isArray() || !map.isObject()) return std::nullopt;
    Folders out;
    for (const QJsonValue& v : list.toArray()) {
        if (!v.isObject()) return std::nullopt;
        const auto folder = HistoryFolder::decode(v.toObject());
        if (!folder) return std::nullopt;
        out.folders.append(*folder);
    }
    const QJsonObject sessions = map.toObject();
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        out.inFolder.insert(it.key(), it.value().toString());
    }
    return out;
}

std::optional<HistoryFiles::Pins> HistoryFiles::decodePins(const QByteArray& bytes)
{
    const auto object = Json::parseObject(bytes);
    if (!object) return std::nullopt;
    const auto sessions = Json::textListOf(object->value(QStringLiteral("sessions")));
    const QJsonValue turns = object->value(QStringLiteral("turns"));
    if (!sessions || !turns.isArray()) return std::nullopt;
    Pins out;
    out.sessions = *sessions;
    for (const QJsonValue& v : turns.toArray()) {
        if (!v.isObject()) return std::nullopt;
        const auto pin = PinnedTurn::decode(v.toObject());
        if (!pin) return std::nullopt;
        out.turns.append(*pin);
    }
    return out;
}

QByteArray HistoryFiles::encode(const Folders& folders)
{
    QJsonArray list;
    for (const HistoryFolder& f : folders.folders) list.append(f.encode());
    QJsonObject map;  // QJsonObject keeps its keys sorted
    for (auto it = folders.inFolder.begin(); it != folders.inFolder.end(); ++it) map.insert(it.key(), it.value());
    return Json::write(QJsonObject{{QStringLiteral("folders"), list}, {QStringLiteral("sessions"), map}});
}

QByteArray HistoryFiles::encode(const Pins& pins)
{
    QJsonArray turns;
    for (const PinnedTurn& p : pins.turns) turns.append(p.encode());
    return Json::compact(QJsonObject{{QStringLiteral("sessions"), QJsonArray::fromStringList(pins.sessions)},
                                     {QStringLiteral("turns"), turns}});
}

std::optional<HistoryFiles::Folders> HistoryFiles::readFolders() const
{
    const auto bytes = Files::contents(foldersPath());
    if (!bytes) return std::nullopt;
    return decodeFolders(*bytes);
}

std::optional<HistoryFiles::Pins> HistoryFiles::readPins() const
{
    const auto bytes = Files::contents(pinsPath());
    if (!bytes) return std::nullopt;
    return decodePins(*bytes);
}

void HistoryFiles::write(const QString& path, const QByteArray& bytes, bool (*decodes)(const QByteArray&)) const
{
    const QString name = QFileInfo(path).fileName();
    const auto old = Files::contents(path);
    if (old.isUnreadable()) {
        Log::line(QStringLiteral("history: %1 cannot be read (%2); left as it is, change not saved").arg(name, old.reason()));
        return;
    }
    if (old.hasValue() && !decodes(*old)) {
        QString error;
        if (!Files::writeAtomic(path + QStringLiteral(".bak"), *old, Files::Private, &error)) {
            Log::line(QStringLiteral("history: %1 does not decode and could not be kept as %1.bak (%2); left as it is")
                          .arg(name, error));
            return;
        }
        Log::line(QStringLiteral("history: %1 does not decode; kept as %1.bak").arg(name));
    }
    QString error;
    if (!Files::writeAtomic(path, bytes, Files::Private, &error))
        Log::line(QStringLiteral("history: %1 not saved (%2)").arg(name, error));
}

void HistoryFiles::writeFolders(const Folders& folders) const
{
    write(foldersPath(), encode(folders), [](const QByteArray& b) { return decodeFolders(b).has_value(); });
}

void HistoryFiles::writePins(const Pins& pins) const
{
    write(pinsPath(), encode(pins), [](const QByteArray& b) { return decodePins(b).has_value(); });
}
