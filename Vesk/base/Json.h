#pragma once
#include "base/Files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace Json {

// Parses bytes as a JSON object; nothing when they are not one.
std::optional<QJsonObject> parseObject(const QByteArray& bytes);
std::optional<QJsonArray> parseArray(const QByteArray& bytes);
// Reads a file holding one JSON object through the one file reader. A file
// that is there but is not a JSON object answers unreadable, with the reason.
Files::Read<QJsonObject> objectFile(const QString& path);
// The same, nothing when missing, unreadable or malformed.
std::optional<QJsonObject> readObject(const QString& path);

// A JSON number that is an exact whole number, small enough to be exact in a
// double; nothing for any other value.
std::optional<qint64> wholeNumberOf(const QJsonValue& value);

// Indented, with sorted keys (QJsonObject keeps its keys sorted).
QByteArray write(const QJsonObject& object);
QByteArray write(const QJsonArray& array);
QByteArray compact(const QJsonObject& object);

// For rewriting a record: the keys this program does not know come from the
// original, every known key from the fresh encoding (absent there means removed).
QJsonObject keepUnknown(const QJsonObject& original, const QJsonObject& encoded, const QStringList& knownKeys);

// Strict typed reads. A key that is absent or null gives nothing; a value of the
// wrong type gives nothing and marks the reader failed, with the key in error().
class Reader {
public:
    explicit Reader(const QJsonObject& object) : m_object(object) {}

    std::optional<QString> text(const QString& key);
    std::optional<bool> boolean(const QString& key);
    std::optional<double> number(const QString& key);
    std::optional<qint64> integer(const QString& key);  // a number with no fraction
    std::optional<QStringList> textList(const QString& key);
    std::optional<QJsonObject> object(const QString& key);
    std::optional<QJsonArray> array(const QString& key);

    // Like text(), but absence also fails the reader.
    std::optional<QString> requiredText(const QString& key);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    void fail(const QString& why) { if (m_error.isEmpty()) m_error = why; }
    const QJsonObject& raw() const { return m_object; }

private:
    std::optional<QJsonValue> present(const QString& key) const;
    QJsonObject m_object;
    QString m_error;
};

// Lenient reads for files where a wrong type only counts as absent.
std::optional<QString> textOf(const QJsonValue& value);
std::optional<QStringList> textListOf(const QJsonValue& value);  // every element must be text

}  // namespace Json
