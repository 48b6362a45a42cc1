#include "agents/HandedFiles.h"

#include "base/Files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>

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
    static const QRegularExpression ours(QStringLiteral(
        "^vesk-(shot|context|warm)-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(png|md)$"));
    QStringList removed;
    if (folder.isEmpty()) return removed;
    const qint64 before = now.toSecsSinceEpoch() - leftoverSeconds;
    const QStringList names = QDir(folder).entryList({QStringLiteral("vesk-*")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        if (!ours.match(name).hasMatch()) continue;
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        if (::lstat(native.constData(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime > before) continue;
        if (::unlink(native.constData()) == 0) removed << path;
    }
    return removed;
}

void removeLeftoversSoon()
{
    // File times are real times, whatever clock the program runs on.
    QThreadPool::globalInstance()->start([] { removeLeftovers(QDir::tempPath(), QDateTime::currentDateTimeUtc()); });
}

}  // namespace HandedFiles
