#include "base/Files.h"
#include "base/FilesGuard.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <functional>
#include <mutex>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace Files {
namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// An open regular file and its size when opened.
struct Opened {
    int fd = -1;
    qint64 size = 0;
};

// Plain system calls: the store reads several small files of every unfinished
// run each refresh. Opened without blocking and checked to be a regular file,
// so a stray pipe where a file should be cannot hang the reader.
Read<Opened> openRegular(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return Read<Opened>::missing();
        return Read<Opened>::unreadable(reasonOf(error));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Read<Opened>::unreadable(reasonOf(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Read<Opened>::unreadable(S_ISDIR(st.st_mode) ? QStringLiteral("a folder, not a file")
                                                            : QStringLiteral("not a regular file"));
    }
    return Read<Opened>::of({fd, qint64(st.st_size)});
}

// Reads from `offset` to the end of the file or `limit` bytes, whichever comes
// first; the file may grow or shrink while being read. Closes `fd`.
Read<QByteArray> readAndClose(int fd, qint64 offset, qint64 limit, qint64 expected)
{
    QByteArray bytes;
    bytes.resize(qsizetype(std::clamp<qint64>(expected, 0, limit)));
    qint64 got = 0;
    while (got < limit) {
        // Full so far usually means the end: ask on the stack before growing, so a small
        // file costs no 64 kB block (which the heap serves by mmap) for its last read.
        const bool full = got == bytes.size();
        char probe[512];
        char* into = full ? probe : bytes.data() + got;
        const size_t room = full ? std::min<size_t>(sizeof probe, size_t(limit - got)) : size_t(bytes.size() - got);
        const ssize_t n = ::pread(fd, into, room, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Read<QByteArray>::unreadable(reasonOf(error));
        }
        if (n == 0) break;
        if (full) bytes.append(probe, n);
        got += n;
        if (full && got < limit) bytes.resize(qsizetype(std::min<qint64>(got + 65536, limit)));
    }
    ::close(fd);
    bytes.resize(qsizetype(got));
    return Read<QByteArray>::of(bytes);
}

// The file a path names once every symbolic link at its end is followed; the
// path itself when it is no link. Nothing on a loop of links.
std::optional<QByteArray> throughLinks(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size()) return path;
        target.truncate(n);
        // Relative to the link's folder; the kernel resolves "..", not we, so a
        // linked folder on the way is followed as the link itself would be.
        path = target.startsWith('/') ? target : path.left(path.lastIndexOf('/') + 1) + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

std::mutex observerLock;
std::function<void(const QString&)>& observer()
{
    static std::function<void(const QString&)> o;
    return o;
}

// Makes the rename itself durable. A file system that cannot sync a folder
// still has the new contents in place, so a failure here is not the write's.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
    std::function<void(const QString&)> seen;
    {
        std::lock_guard l(observerLock);
        seen = observer();
    }
    if (seen) seen(QFile::decodeName(folder));
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray("/");
}

// Makes every missing folder of `folder` readable by the user alone, each
// synced into its parent so a crash cannot lose a folder a file was renamed into.
bool makeFolders(const QByteArray& folder)
{
    struct stat st;
    if (::stat(folder.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    for (qsizetype end = 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder.at(end) != '/') continue;
        const QByteArray prefix = folder.left(end);
        if (::mkdir(prefix.constData(), 0700) == 0) {
            // The umask can only narrow the mode, but the owner must keep every right.
            ::chmod(prefix.constData(), 0700);
            syncFolder(parentOf(prefix));
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (::stat(folder.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// The mode a rewrite gives a file that is already there: the owner's rights as
// asked, but never more for others than the file had, so a file the user
// narrowed stays narrow.
int modeFor(const QByteArray& target, int mode)
{
    struct stat st;
    if (::stat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return mode & 07777;
    return (mode & 07700) | (mode & int(st.st_mode) & 077);
}

// ".<name>.tmp-<8 hex digits>", what writeAtomic names its temporary files.
bool isOurTemporary(const char* entry)
{
    const std::size_t length = std::strlen(entry);
    constexpr std::size_t tail = 5 + 8;  // ".tmp-" and the digits
    if (length < 1 + 1 + tail || entry[0] != '.') return false;
    if (std::strncmp(entry + length - tail, ".tmp-", 5) != 0) return false;
    for (std::size_t i = length - 8; i < length; ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Temporary files a write that was cut short left in `folder`: ours by name
// and owner, a plain file, untouched for a minute (no write takes that long
// between creating its file and renaming it).
void removeStaleTemporaries(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isOurTemporary(entry->d_name)) continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now - st.st_mtime < staleTemporarySeconds) continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Whether `target` (links at its end already followed) lands inside the
// resolved `root`: the part of it that exists is resolved by the kernel, and
// the rest, which a write would create, may hold no "..", "." or dangling link.
bool landsInside(const QString& root, const QByteArray& target)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(QDir(root).absolutePath()).constData(), resolved)) return false;
    const QByteArray base(resolved);
    QByteArray existing = target;
    QByteArray rest;
    while (!::realpath(existing.constData(), resolved)) {
        if (errno != ENOENT) return false;
        struct stat st;
        if (::lstat(existing.constData(), &st) == 0) return false;  // a dangling link
        const qsizetype slash = existing.lastIndexOf('/');
        if (slash <= 0) return false;
        const QByteArray piece = existing.mid(slash + 1);
        if (piece == "." || piece == "..") return false;
        rest = rest.isEmpty() ? piece : piece + '/' + rest;
        existing.truncate(slash);
    }
    QByteArray full(resolved);
    if (!rest.isEmpty()) full += (full.endsWith('/') ? "" : "/") + rest;
    return full.startsWith(base.endsWith('/') ? base : base + '/') && full.size() > base.size() + 1;
}

bool write(const QString* root, const QString& path, const QByteArray& bytes, int mode, QString* error)
{
    auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const auto target = throughLinks(QFile::encodeName(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path)));
    if (!target) return failed(reasonOf(errno));
    if (root && !landsInside(*root, *target))
        return failed(QStringLiteral("%1 leads outside %2").arg(path, *root));
    const qsizetype slash = target->lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target->left(slash) : QByteArray("/");
    const QByteArray name = target->mid(slash + 1);
    if (name.isEmpty()) return failed(QStringLiteral("no file name in %1").arg(path));

    if (!makeFolders(folder))
        return failed(QStringLiteral("cannot create folder %1: %2").arg(QFile::decodeName(folder), reasonOf(errno)));
    removeStaleTemporaries(folder);
    mode = modeFor(*target, mode);

    QByteArray tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = folder + "/." + name + ".tmp-"
            + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failed(reasonOf(errno));
    // The umask may have narrowed the mode; the file is still empty and ours alone.
    ::fchmod(fd, mode);

    if (!writeAll(fd, bytes)) {
        const QString why = reasonOf(errno);
        ::close(fd);
        ::unlink(tmp.constData());
        return failed(why);
    }
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const QString why = reasonOf(synced ? errno : syncError);
        ::unlink(tmp.constData());
        return failed(why);
    }
    if (::rename(tmp.constData(), target->constData()) != 0) {
        const QString why = reasonOf(errno);
        ::unlink(tmp.constData());
        return failed(why);
    }
    syncFolder(folder);
    return true;
}

}  // namespace

Read<QByteArray> contents(const QString& path)
{
    const auto opened = openRegular(path);
    if (opened.isMissing()) return Read<QByteArray>::missing();
    if (opened.isUnreadable()) return Read<QByteArray>::unreadable(opened.reason());
    return readAndClose(opened->fd, 0, std::numeric_limits<qint64>::max(), opened->size);
}

Read<Part> part(const QString& path, qint64 offset, qint64 maxBytes)
{
    const auto opened = openRegular(path);
    if (opened.isMissing()) return Read<Part>::missing();
    if (opened.isUnreadable()) return Read<Part>::unreadable(opened.reason());
    const qint64 size = opened->size;
    const qint64 start = offset < 0 ? std::max<qint64>(0, size + offset) : offset;
    const qint64 limit = std::max<qint64>(0, maxBytes);
    const auto bytes = readAndClose(opened->fd, start, limit, size - start);
    if (!bytes) return Read<Part>::unreadable(bytes.reason());
    return Read<Part>::of({*bytes, start, size});
}

bool isFile(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<QByteArray> read(const QString& path)
{
    return contents(path).optional();
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

bool writeAtomic(const QString& path, const QByteArray& bytes, int mode, QString* error)
{
    return write(nullptr, path, bytes, mode, error);
}

bool writeInside(const QString& root, const QString& path, const QByteArray& bytes, int mode, QString* error)
{
    return write(&root, path, bytes, mode, error);
}

bool makeFolder(const QString& folder)
{
    QByteArray path = QFile::encodeName(QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder)));
    return makeFolders(path);
}

bool resolvesInside(const QString& root, const QString& path)
{
    const auto target = throughLinks(QFile::encodeName(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path)));
    return target && landsInside(root, *target);
}

void setFolderSyncObserver(std::function<void(const QString&)> seen)
{
    std::lock_guard l(observerLock);
    observer() = std::move(seen);
}

bool isInside(const QString& folder, const QString& path)
{
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString full = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    return full.startsWith(base + QLatin1Char('/')) && full.size() > base.size() + 1;
}

std::optional<QString> childPath(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    const QString full = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    if (!isInside(folder, full))
        return std::nullopt;
    return full;
}

}  // namespace Files
