#include "agents/HandedFiles.h"

#include "base/Files.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QUuid>

#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HandedFiles {
namespace {

std::optional<QString> write(const QString& prefix, const QString& suffix, const QByteArray& bytes)
{
    // A temporary folder that does not exist reads as empty: never write to "/" then.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) return std::nullopt;
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = folder + QLatin1Char('/') + prefix + uuid + suffix;
    if (!Files::writeAtomic(path, bytes, Files::Private)) return std::nullopt;
    return path;
}

// The names handed out: vesk-(shot|context|warm)-<UUID in capitals>.(png|md). Read by
// hand: a regular expression would load the pattern engine at every start for this.
bool handedName(QStringView name)
{
    qsizetype at = -1;
    for (const char* kind : {"vesk-shot-", "vesk-context-", "vesk-warm-"})
        if (name.startsWith(QLatin1String(kind))) at = qsizetype(qstrlen(kind));
    if (at < 0) return false;
    const QStringView rest = name.mid(at);
    qsizetype i = 0;
    for (const int digits : {8, 4, 4, 4, 12}) {
        if (i > 0 && (i >= rest.size() || rest.at(i++) != u'-')) return false;
        for (int k = 0; k < digits; ++k, ++i) {
            if (i >= rest.size()) return false;
            const char16_t c = rest.at(i).unicode();
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
        }
    }
    const QStringView suffix = rest.mid(i);
    return suffix == QLatin1String(".png") || suffix == QLatin1String(".md");
}

}  // namespace

std::optional<QString> picture(const QByteArray& png)
{
    return write(QStringLiteral("vesk-shot-"), QStringLiteral(".png"), png);
}

std::optional<QString> context(const QString& text)
{
    return write(QStringLiteral("vesk-context-"), QStringLiteral(".md"), text.toUtf8());
}

QStringList removeLeftovers(const QString& folder, const QDateTime& now)
{
    QStringList removed;
    if (folder.isEmpty()) return removed;
    const qint64 before = now.toSecsSinceEpoch() - leftoverSeconds;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return removed;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, "vesk-", 5) != 0) continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!handedName(name)) continue;
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        if (::lstat(native.constData(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime > before) continue;
        if (::unlink(native.constData()) == 0) removed << path;
    }
    ::closedir(dir);
    return removed;
}

void removeLeftoversSoon()
{
    // File times are real times, whatever clock the program runs on.
    QThreadPool::globalInstance()->start([] { removeLeftovers(QDir::tempPath(), QDateTime::currentDateTimeUtc()); });
}

}  // namespace HandedFiles
