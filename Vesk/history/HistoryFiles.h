#pragma once
#include "history/HistoryFolder.h"
#include "history/PinnedTurn.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The two files of the user's own history data under "<data>/history":
// folders.json (indented, sorted keys) and pins.json (compact). Both keys of
// each are required; a file that does not decode as a whole reads as nothing.
class HistoryFiles {
public:
    struct Folders {
        QList<HistoryFolder> folders;
        QHash<QString, QString> inFolder;  // session id → folder id
        bool operator==(const Folders&) const = default;
    };
    struct Pins {
        QStringList sessions;
        QList<PinnedTurn> turns;
        bool operator==(const Pins&) const = default;
    };

    explicit HistoryFiles(const QString& dataFolder);

    QString foldersPath() const { return m_folder + QStringLiteral("/folders.json"); }
    QString pinsPath() const { return m_folder + QStringLiteral("/pins.json"); }

    std::optional<Folders> readFolders() const;
    std::optional<Pins> readPins() const;
    // A file there that does not decode is first kept beside as "<name>.bak" and
    // logged, so one bad read never costs the user their folders or pins; one
    // that cannot be read at all is logged and left as it is.
    void writeFolders(const Folders& folders) const;
    void writePins(const Pins& pins) const;

    static std::optional<Folders> decodeFolders(const QByteArray& bytes);
    static std::optional<Pins> decodePins(const QByteArray& bytes);
    static QByteArray encode(const Folders& folders);
    static QByteArray encode(const Pins& pins);

private:
    void write(const QString& path, const QByteArray& bytes, bool (*decodes)(const QByteArray&)) const;
    QString m_folder;
};
