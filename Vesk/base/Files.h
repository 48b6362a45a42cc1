// base/: small helpers with no UI and nothing of ours below them: the one file
// reader and the atomic write, JSON (strict reads, and JsonFast for large documents),
// text by graphemes, the injectable clock, child processes, HTTP flows, crypto, one-shot
// timers and the owner of the long-lived objects. Every layer leans on them, so they
// stay plain and are tested on their own.

#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <utility>

namespace Files {

constexpr int Private = 0600;
constexpr int Public = 0644;

// What a read of a data file found: no file, a file that exists but cannot be
// read (with the reason), or its value. A caller that would rewrite the file
// writes only after `isMissing()` or a value, never after `isUnreadable()`.
template <typename T>
class Read {
public:
    static Read missing() { return Read(State::missing, {}, {}); }
    static Read unreadable(const QString& reason) { return Read(State::unreadable, {}, reason); }
    static Read of(T value) { return Read(State::value, std::move(value), {}); }

    bool isMissing() const { return m_state == State::missing; }
    bool isUnreadable() const { return m_state == State::unreadable; }
    bool hasValue() const { return m_state == State::value; }
    explicit operator bool() const { return hasValue(); }

    const T& value() const { return m_value; }  // a default T unless hasValue()
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }
    QString reason() const { return m_reason; }  // empty unless isUnreadable()
    std::optional<T> optional() const { return hasValue() ? std::optional<T>(m_value) : std::nullopt; }

private:
    enum class State { missing, unreadable, value };
    Read(State state, T value, QString reason) : m_state(state), m_value(std::move(value)), m_reason(std::move(reason)) {}
    State m_state;
    T m_value;
    QString m_reason;
};

// A piece of a file: its bytes, where they start in the file, and the file's
// size when it was opened.
struct Part {
    QByteArray bytes;
    qint64 offset = 0;
    qint64 fileSize = 0;
    bool reachesStart() const { return offset == 0; }
};

// The one reader of data files. Opens without blocking and accepts regular
// files only, so a pipe or device where a file should be never hangs the
// caller: it answers unreadable. A missing file (or a missing folder on the
// way) answers missing; an empty file answers its empty contents.
Read<QByteArray> contents(const QString& path);

// At most `maxBytes` bytes from `offset`; a negative offset counts back from
// the end (-n: the last n bytes). Same rules as contents().
Read<Part> part(const QString& path, qint64 offset, qint64 maxBytes);

// Whether `path` names a regular file (links followed). For a caller that
// hands the path to a reader it does not control, such as an image loader.
bool isFile(const QString& path);

// Whole contents, or nothing when the file is missing or unreadable.
std::optional<QByteArray> read(const QString& path);

// Writes through a temporary file in the same folder, an fsync, a rename and
// an fsync of the folder, so readers and a crash see the old or the new
// contents, never half. The file is created with `mode` from the start (umask
// does not widen or narrow it). Missing parent folders are made, 0700 for a
// private file. A path that is a symbolic link is written through the link:
// its target is replaced, the link stays. On failure the old file stays and
// `error` says why.
bool writeAtomic(const QString& path, const QByteArray& bytes, int mode = Public, QString* error = nullptr);

// Writes all of `bytes` to `fd`, going on after interrupted or short writes.
// False on an error, with errno set.
bool writeAll(int fd, QByteArrayView bytes);

// Whether `path` (made absolute, "." and ".." resolved, no links followed)
// lies strictly inside `folder`.
bool isInside(const QString& folder, const QString& path);

// Joins a name from outside input to a folder; nothing when the result would
// leave the folder or the name is empty.
std::optional<QString> childPath(const QString& folder, const QString& name);

}  // namespace Files
