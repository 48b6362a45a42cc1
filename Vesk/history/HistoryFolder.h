#pragma once
#include <QJsonObject>
#include <QString>
#include <optional>

// A folder of the user's own for sessions, kept in "history/folders.json".
// Its id is fixed; only the name changes.
struct HistoryFolder {
    QString id;
    QString name;

    bool operator==(const HistoryFolder&) const = default;

    static std::optional<HistoryFolder> decode(const QJsonObject& object);
    QJsonObject encode() const;
};

size_t qHash(const HistoryFolder& folder, size_t seed = 0);
