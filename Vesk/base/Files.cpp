#include "base/Files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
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
        if (got == bytes.size()) bytes.resize(qsizetype(std::min<qint64>(got + 65536, limit)));
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Read<QByteArray>::unreadable(reasonOf(error));
        }
        if (n == 0) break;
        got += n;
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

// Makes every missing folder of `folder`, each with `mode` exactly.
bool makeFolders(const QByteArray& folder, mode_t mode, bool exact)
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
        if (::mkdir(prefix.constData(), mode) == 0) {
            // The umask can only narrow a private folder, but the owner must keep every right.
            if (exact) ::chmod(prefix.constData(), mode);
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

// Makes the rename itself durable. A file system that cannot sync a folder
// still has the new contents in place, so a failure here is not the write's.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

std::optional<QString> readWord(const QString& path)
{
    const auto bytes = read(path);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes).trimmed();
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
    auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const auto target = throughLinks(QFile::encodeName(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path)));
    if (!target) return failed(reasonOf(errno));
    const qsizetype slash = target->lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target->left(slash) : QByteArray("/");
    const QByteArray name = target->mid(slash + 1);
    if (name.isEmpty()) return failed(QStringLiteral("no file name in %1").arg(path));

    const bool privateFile = (mode & 077) == 0;
    if (!makeFolders(folder, privateFile ? 0700 : 0777, privateFile))
        return failed(QStringLiteral("cannot create folder %1: %2").arg(QFile::decodeName(folder), reasonOf(errno)));

    QByteArray tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = folder + "/." + name + ".tmp-"
            + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failed(reasonOf(errno));
    // The umask may have narrowed the mode; the file is still empty and ours alone.
    ::fchmod(fd, mode & 07777);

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
