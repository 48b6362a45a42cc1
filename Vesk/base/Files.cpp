#include "base/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files {

bool writeAtomic(const QString& path, const QByteArray& bytes, int mode, QString* error)
{
    auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("cannot create folder %1").arg(folder));

    QByteArray tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = QFile::encodeName(folder + QLatin1Char('/') + QLatin1Char('.') + info.fileName()
                                + QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // The umask may have narrowed the mode; the file is still empty and ours alone.
    ::fchmod(fd, mode & 07777);

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.constData());
            return failed(why);
        }
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(tmp.constData());
        return failed(why);
    }
    if (::rename(tmp.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(tmp.constData());
        return failed(why);
    }
    return true;
}

// Plain system calls: the store reads several small files of every unfinished
// run each refresh. Opened without blocking and checked to be a regular file,
// so a stray pipe where a file should be cannot hang the reader.
std::optional<QByteArray> read(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(got + 4096);  // the file grew while being read
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

std::optional<QString> readWord(const QString& path)
{
    const auto bytes = read(path);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes).trimmed();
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
