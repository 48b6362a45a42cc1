/*
 * Builds newline-ended JSON objects as bytes, so the pieces can be joined with += into a
 * transcript and handed to replace or append. toolUse and result make content blocks that belong
 * together by id; assistant and user wrap blocks in a message and pass through line, which adds
 * the time.
 */
#pragma once
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Lines of a Claude Code session transcript, and the file they are appended to,
// piece by piece as the session writes them.
namespace StatusTranscript {

inline QString stamp(const QDateTime& at) { return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")); }

inline QByteArray line(QJsonObject object, const QDateTime& at = {})
{
    // A default QDateTime is invalid, so leaving out the argument gives a line with no timestamp
    // key.
    if (at.isValid()) object.insert(QStringLiteral("timestamp"), stamp(at));
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

inline QJsonObject toolUse(const QString& id, const QString& name, const QJsonObject& input)
{
    return {{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", input}};
}

inline QByteArray assistant(const QJsonArray& blocks, const QDateTime& at = {}, const QJsonObject& extra = {})
{
    // The extra keys go in first, so type and message win if extra holds the same names.
    QJsonObject object = extra;
    object.insert("type", "assistant");
    object.insert("message", QJsonObject{{"role", "assistant"}, {"content", blocks}});
    return line(object, at);
}

inline QJsonObject result(const QString& id, bool error = false)
{
    QJsonObject block{{"type", "tool_result"}, {"tool_use_id", id}, {"content", "ok"}};
    if (error) block.insert("is_error", true);
    return block;
}

inline QByteArray user(const QJsonValue& content, const QDateTime& at = {}, const QJsonObject& extra = {})
{
    QJsonObject object = extra;
    object.insert("type", "user");
    object.insert("message", QJsonObject{{"role", "user"}, {"content", content}});
    return line(object, at);
}

inline void append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed open ends the whole test program; the file closes on return, so a reader opened
    // next sees the bytes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) qFatal("cannot append to %s", qPrintable(path));
    file.write(bytes);
}

inline void replace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

}  // namespace StatusTranscript
