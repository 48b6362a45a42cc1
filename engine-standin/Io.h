#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// Small file and output helpers of the stand-in engine.

// Prints `message` to standard error and exits with `status` at once.
[[noreturn]] void fail(int status, const QString& message);
// Writes all of `bytes` to the descriptor, as far as it takes them.
void writeAll(int fd, const QByteArray& bytes);
void sleepSeconds(double seconds);
// Returns once `path` exists (or after a minute).
void waitForFile(const QString& path);
// Appends the object as one compact JSON line, in one write.
void appendLine(const QString& path, const QJsonObject& object);
// Replaces `dir/name` with `bytes` as a whole.
void put(const QString& dir, const QString& name, const QByteArray& bytes);
// The file's UTF-8 text; nothing when the path is empty or the file unreadable.
std::optional<QString> readText(const QString& path);
// A file or folder name with no way out of its folder.
bool safeName(const QString& name);
