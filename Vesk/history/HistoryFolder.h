#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// A folder of the user's own for sessions, kept in "history/folders.json".
// Its id is fixed; only the name changes.
struct HistoryFolder {
    QString id;
    QString name;

    bool operator==(const HistoryFolder&) const = default;

    // One JSON object: both keys required, texts.
    static std::optional<HistoryFolder> decode(const QByteArray& json);
    // The same, from where a JsonFast reader stands (Value is JsonFast::Value: a
    // parameter only so that this header need not include the parser's).
    template <typename Value>
    static std::optional<HistoryFolder> read(Value& object);
    QJsonObject encode() const;
};

size_t qHash(const HistoryFolder& folder, size_t seed = 0);
