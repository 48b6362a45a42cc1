#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace Files {

constexpr int Private = 0600;
constexpr int Public = 0644;

// Writes through a temporary file in the same folder and a rename, so readers
// see the old or the new contents, never half. The file is created with `mode`
// from the start (umask does not widen or narrow it). Missing parent folders are
// made. On failure the old file stays and `error` says why.
bool writeAtomic(const QString& path, const QByteArray& bytes, int mode = Public, QString* error = nullptr);

// Whole contents, or nothing when the file is missing, unreadable or not a
// regular file (a pipe there never blocks the caller).
std::optional<QByteArray> read(const QString& path);

// A one-word marker file: its UTF-8 text trimmed; nothing when missing or unreadable.
std::optional<QString> readWord(const QString& path);

// Whether `path` (made absolute, "." and ".." resolved, no links followed)
// lies strictly inside `folder`.
bool isInside(const QString& folder, const QString& path);

// Joins a name from outside input to a folder; nothing when the result would
// leave the folder or the name is empty.
std::optional<QString> childPath(const QString& folder, const QString& name);

}  // namespace Files
