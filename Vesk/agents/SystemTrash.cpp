#include "agents/SystemTrash.h"

#include "agents/AgentFolders.h"
#include "base/Files.h"
#include "base/Time.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sys/stat.h>

// The home trash of the freedesktop.org specification, written here rather than
// through QFile::moveToTrash: Qt 6.4 moves the file under the current folder
// when the trash folder cannot be made.
namespace SystemTrash {

namespace {

QString dataHome()
{
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    return QDir::isAbsolutePath(set) ? set : QDir::homePath() + QStringLiteral("/.local/share");
}

bool makeFolder(const QString& path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

}  // namespace

bool send(const QString& path)
{
    const QFileInfo source(path);
    if (source.fileName().isEmpty() || !AgentFolders::present(path)) return false;
    const QString trash = dataHome() + QStringLiteral("/Trash");
    QDir().mkpath(dataHome());
    if (!makeFolder(trash) || !makeFolder(trash + QStringLiteral("/files")) || !makeFolder(trash + QStringLiteral("/info")))
        return false;

    const QString original = source.absoluteFilePath();
    const QByteArray info = QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(original, "/")
        + QByteArrayLiteral("\nDeletionDate=") + Time::isoLocal(Time::now()).toUtf8() + '\n';
    const QString base = source.fileName();
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char(' ') + QString::number(n);
        const QString infoFile = trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
        const QString target = trash + QStringLiteral("/files/") + name;
        if (AgentFolders::present(infoFile) || AgentFolders::present(target)) continue;
        if (!Files::writeAtomic(infoFile, info, Files::Private)) return false;
        int error = 0;
        if (AgentFolders::moveEntry(original, target, &error)) return true;
        QFile::remove(infoFile);
        // Taken meanwhile: the next name. Anything else, such as another file system: give up.
        if (error != EEXIST && error != ENOTEMPTY) return false;
    }
    return false;
}

}  // namespace SystemTrash
