#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

// What identifies one version of a file or folder without reading it: a write
// in place moves the modification time, a rename or a new entry in a folder
// moves the folder's. The change time moves on every change and cannot be set
// back by a writer.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool folder = false;

    bool operator==(const FileStamp&) const = default;

    // Nothing when the path names nothing (links are followed).
    static std::optional<FileStamp> of(const QString& path);
    static std::optional<FileStamp> of(const QByteArray& path);
    // Nothing unless the path names a regular file: a reader's cache key, so a
    // pipe or device under a cached name is never opened.
    static std::optional<FileStamp> ofFile(const QString& path);

    // How many stamps were asked for so far, in every thread; for tests.
    static qint64 taken();

    // A file system keeps times in coarse steps, so two changes close together
    // can leave the same stamp. A stamp taken when its last change was more
    // than two seconds past (`nowMs`, milliseconds since 1970) will move with
    // any later change; only such a stamp may vouch that nothing changed.
    bool settled(qint64 nowMs) const;

    // The wall clock the file system stamps with, in milliseconds since 1970;
    // not the program's clock, which tests set to other days.
    static qint64 nowMs();
    // Tests: a clock ahead of the wall clock makes fresh stamps settled. An
    // empty function restores the wall clock.
    static void setClockForTesting(std::function<qint64()> clock);
};
