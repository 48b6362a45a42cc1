#include "base/Log.h"

#include "base/Files.h"
#include "base/Time.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Log {
namespace {
QMutex& writeLock()
{
    static QMutex m;
    return m;
}
QMutex urlLock;
QString& urlSlot()
{
    static QString u;
    return u;
}
QString& defaultSlot()
{
    static QString u;
    return u;
}

// The path whose mode was looked at in this process.
QString& checkedSlot()
{
    static QString u;
    return u;
}

// Missing folders on the way are the user's alone, like the log: it names missions and people.
void makePrivateFolders(const QByteArray& folder)
{
    for (qsizetype end = 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder.at(end) != '/') continue;
        const QByteArray prefix = folder.left(end);
        // The umask can only narrow the mode, but the owner must keep every right.
        if (::mkdir(prefix.constData(), 0700) == 0) ::chmod(prefix.constData(), 0700);
    }
}

int openLog(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0 && errno == ENOENT) {
        makePrivateFolders(QFile::encodeName(QFileInfo(path).absolutePath()));
        fd = ::open(name.constData(), flags, 0600);
    }
    if (fd < 0) return fd;
    // A log an older version left readable by others is narrowed, once per process.
    if (checkedSlot() != path) {
        checkedSlot() = path;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077)) ::fchmod(fd, st.st_mode & 0700);
    }
    return fd;
}

QString computeUrl()
{
    const QByteArray env = qgetenv("VESK_LOG");
    if (!env.isEmpty()) return QFileInfo(QString::fromLocal8Bit(env)).absoluteFilePath();
    if (!defaultSlot().isEmpty()) return defaultSlot();
    return stateHome() + QStringLiteral("/vesk/vesk.log");
}
}  // namespace

QString url()
{
    QMutexLocker lock(&urlLock);
    if (urlSlot().isEmpty()) urlSlot() = computeUrl();
    return urlSlot();
}

void setDefaultUrl(const QString& path)
{
    QMutexLocker lock(&urlLock);
    defaultSlot() = path;
}

QString stateHome()
{
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

void resetForTesting()
{
    QMutexLocker lock(&urlLock);
    urlSlot().clear();
    defaultSlot().clear();
}

QString stamp(const QDateTime& time)
{
    const QTime t = time.toLocalTime().time();
    return QString::asprintf("%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec());
}

QString escaped(const QString& text)
{
    auto control = [](char16_t c) {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    };
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return control(c.unicode()); })) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!control(u)) out += c;
        else if (u == '\n') out += QStringLiteral("\\n");
        else if (u == '\r') out += QStringLiteral("\\r");
        else if (u == '\t') out += QStringLiteral("\\t");
        else if (u <= 0xFF) out += QString::asprintf("\\x%02X", unsigned(u));
        else out += QString::asprintf("\\u%04X", unsigned(u));
    }
    return out;
}

void line(const QString& text)
{
    const QByteArray bytes = (stamp(Time::now()) + QLatin1Char(' ') + escaped(text) + QLatin1Char('\n')).toUtf8();
    const QString path = url();
    // One lock for the whole process, and one append-mode open that also creates
    // (0600): two writers never overwrite each other's lines.
    QMutexLocker lock(&writeLock());
    const int fd = openLog(path);
    if (fd < 0) return;
    Files::writeAll(fd, bytes);
    ::close(fd);
}

}  // namespace Log
