/*
 * Loads and saves the folders and the pins as two JSON files, decoding each one entirely or not at
 * all. Both saves go through write, which looks at the file already there before replacing it. It
 * uses the same decoders as the reads, so a file that would load as nothing is set aside and not
 * simply overwritten. The object holds no data between calls, only the folder's path.
 */
#include "history/HistoryFiles.h"

#include "base/Files.h"
#include "base/Json.h"
#include "base/JsonFast.h"
#include "base/Log.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

HistoryFiles::HistoryFiles(const QString& dataFolder) : m_folder(dataFolder + QStringLiteral("/history")) {}

std::optional<HistoryFiles::Folders> HistoryFiles::decodeFolders(const QByteArray& bytes)
{
    using J = JsonFast;
    JsonFast reader(bytes);
    auto root = reader.value();
    if (!root) return std::nullopt;
    Folders out;
    // Set once their key has been read in full; a key that is absent leaves its flag false, and
    // the check at the end then refuses the file.
    bool list = false, map = false;
    const bool read = J::members(*root, [&](std::string_view key, J::Value& v) {
        if (key == "folders") {
            // Cleared first, so a repeated key replaces the earlier list and does not add to it.
            out.folders.clear();
            return list = J::items(v, [&out](J::Value& item) {
                auto folder = HistoryFolder::read(item);
                if (folder) out.folders.append(std::move(*folder));
                return folder.has_value();
            });
        }
        if (key == "sessions") {
            out.inFolder.clear();
            return map = J::members(v, [&out](std::string_view session, J::Value& folder) {
                auto id = J::text(folder);
                // insert replaces, so a session listed twice ends in the folder named last.
                if (id) out.inFolder.insert(QString::fromUtf8(session.data(), qsizetype(session.size())), std::move(*id));
                return id.has_value();
            });
        }
        // Other keys are passed over and not kept, so the next write drops them.
        return J::skip(v);
    });
    // Asked only after the walk, when the reader should have nothing left to read.
    if (!read || !list || !map || !reader.finished()) return std::nullopt;
    return out;
}

std::optional<HistoryFiles::Pins> HistoryFiles::decodePins(const QByteArray& bytes)
{
    using J = JsonFast;
    JsonFast reader(bytes);
    auto root = reader.value();
    if (!root) return std::nullopt;
    Pins out;
    bool sessions = false, turns = false;
    const bool read = J::members(*root, [&](std::string_view key, J::Value& v) {
        // The assignment both records that the key was read and gives the walk its answer.
        if (key == "sessions") return sessions = J::required(v, out.sessions, J::textList);
        if (key == "turns") {
            out.turns.clear();
            return turns = J::items(v, [&out](J::Value& item) {
                auto pin = PinnedTurn::read(item);
                if (pin) out.turns.append(std::move(*pin));
                return pin.has_value();
            });
        }
        return J::skip(v);
    });
    if (!read || !sessions || !turns || !reader.finished()) return std::nullopt;
    return out;
}

QByteArray HistoryFiles::encode(const Folders& folders)
{
    QJsonArray list;
    for (const HistoryFolder& f : folders.folders) list.append(f.encode());
    QJsonObject map;  // QJsonObject keeps its keys sorted
    // A QHash has no fixed order of iteration; the sorting here makes equal data give equal files.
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
    // A missing file, an unreadable one and one that does not decode all answer nothing here;
    // write is where they are told apart.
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
    // Comes first because an unreadable file has no bytes to keep a copy of, so replacing it would
    // lose its contents. A missing file passes both checks and is simply written.
    if (old.isUnreadable()) {
        Log::line(QStringLiteral("history: %1 cannot be read (%2); left as it is, change not saved").arg(name, old.reason()));
        return;
    }
    if (old.hasValue() && !decodes(*old)) {
        QString error;
        // The copy has to succeed before the new bytes replace the file. If it fails, the new
        // change is given up and the old contents stay.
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
    // The lambda must capture nothing, since write takes a plain function pointer.
    write(foldersPath(), encode(folders), [](const QByteArray& b) { return decodeFolders(b).has_value(); });
}

void HistoryFiles::writePins(const Pins& pins) const
{
    write(pinsPath(), encode(pins), [](const QByteArray& b) { return decodePins(b).has_value(); });
}
