#include "platform/Trash.h"

#include "base/Files.h"
#include "base/Time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The freedesktop.org Trash layout: a trash folder holds
// files/ (the items under their trash names) and info/ (one
// "<trash name>.trashinfo" per item saying where it came from and when). Items
// on the home folder's device go to the home trash ($XDG_DATA_HOME/Trash);
// items on another device go to "$topdir/.Trash-<uid>" of their own mount, so
// trashing is always a rename.
namespace {

QString reasonOf(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

std::optional<dev_t> deviceOf(const QString& path, bool followLink)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if ((followLink ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0) return std::nullopt;
    return st.st_dev;
}

QString homeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Trash");
}

// The top folder of the mount that holds `folder`: the last ancestor on its device.
QString topOf(const QString& folder, dev_t device)
{
    QString top = QDir::cleanPath(folder);
    while (top != QStringLiteral("/")) {
        const QString up = QFileInfo(top).path();
        if (deviceOf(up, true) != device) break;
        top = up;
    }
    return top;
}

bool makeFolder(const QString& path, QString* error)
{
    if (QFileInfo(path).isDir()) return true;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST) return true;
    if (error) *error = path + QStringLiteral(": ") + reasonOf(errno);
    return false;
}

// Makes (when needed) a trash folder with files/ and info/; the home trash may
// need its parents too.
bool prepare(const QString& trash, bool withParents, QString* error)
{
    if (withParents && !QDir().mkpath(QFileInfo(trash).path())) {
        if (error) *error = QFileInfo(trash).path() + QStringLiteral(": cannot be made");
        return false;
    }
    return makeFolder(trash, error) && makeFolder(trash + QStringLiteral("/files"), error)
        && makeFolder(trash + QStringLiteral("/info"), error);
}

// Reserves "<name>.trashinfo" (created exclusively) for a name free in files/
// too: the name itself, else "<base> 2<suffix>", "<base> 3<suffix>", …
std::optional<QString> reserve(const QString& trash, const QString& name, QString* error)
{
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix().isEmpty() || name.startsWith(QLatin1Char('.'))
                               ? QString()
                               : QLatin1Char('.') + info.completeSuffix();
    const QString base = name.left(name.size() - suffix.size());
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? name : base + QLatin1Char(' ') + QString::number(n) + suffix;
        const QString infoPath = trash + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        const int fd = ::open(QFile::encodeName(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            if (error) *error = infoPath + QStringLiteral(": ") + reasonOf(errno);
            return std::nullopt;
        }
        ::close(fd);
        struct stat st {};
        if (::lstat(QFile::encodeName(trash + QStringLiteral("/files/") + candidate).constData(), &st) == 0) {
            // Taken in files/ without its info file: leave it alone, try the next name.
            ::unlink(QFile::encodeName(infoPath).constData());
            continue;
        }
        return candidate;
    }
    if (error) *error = name + QStringLiteral(": no free name in the trash");
    return std::nullopt;
}

class LinuxTrash final : public Trash {
public:
    bool moveToTrash(const QString& path, QString* error) override
    {
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const auto device = deviceOf(absolute, false);
        if (!device) {
            if (error) *error = absolute + QStringLiteral(": ") + reasonOf(errno);
            return false;
        }
        const QString name = QFileInfo(absolute).fileName();
        if (name.isEmpty()) {
            if (error) *error = absolute + QStringLiteral(": the root folder cannot be trashed");
            return false;
        }

        QString trash = homeTrash();
        QString shownPath = absolute;  // as written in the info file
        bool withParents = true;
        QDir().mkpath(QFileInfo(trash).path());
        if (deviceOf(QFileInfo(trash).path(), true) != device) {
            const QString top = topOf(QFileInfo(absolute).path(), *device);
            trash = (top == QStringLiteral("/") ? QString() : top) + QStringLiteral("/.Trash-")
                    + QString::number(::getuid());
            shownPath = QDir(top).relativeFilePath(absolute);
            withParents = false;
        }
        if (absolute == trash || absolute.startsWith(trash + QLatin1Char('/'))) {
            if (error) *error = absolute + QStringLiteral(": already in the trash");
            return false;
        }
        if (!prepare(trash, withParents, error)) return false;

        const auto trashName = reserve(trash, name, error);
        if (!trashName) return false;
        const QString infoPath = trash + QStringLiteral("/info/") + *trashName + QStringLiteral(".trashinfo");
        const QByteArray info = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(shownPath, "/")
                                + "\nDeletionDate=" + Time::isoLocal(Time::now()).toLatin1() + '\n';
        QString why;
        if (!Files::writeAtomic(infoPath, info, 0600, &why)) {
            QFile::remove(infoPath);
            if (error) *error = why;
            return false;
        }
        const QString target = trash + QStringLiteral("/files/") + *trashName;
        if (::rename(QFile::encodeName(absolute).constData(), QFile::encodeName(target).constData()) != 0) {
            const int code = errno;
            QFile::remove(infoPath);
            if (error) *error = absolute + QStringLiteral(": ") + reasonOf(code);
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Trash> Trash::makeNative()
{
    return std::make_unique<LinuxTrash>();
}
