/*
 * Appends time-stamped lines to a log of the calls, opening and closing the file for each line, so
 * no descriptor is kept between calls. `trace` makes the folders, moves a full file aside, then
 * opens the current one; without a folder or a descriptor the line is dropped.
 */
#include "phone/PhoneTalk.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Time.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PhoneTalk {

QString traceFile()
{
    return Flavor::ownHome() + QStringLiteral("/phone/trace.log");
}

void trace(const QString& text)
{
    QString flat = text;
    flat.replace(u'\n', u' ');
    // Made into bytes first, since the size test below compares bytes, not characters.
    const QByteArray line =
        (Time::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ") + flat + u'\n').toUtf8();

    const QString path = traceFile();
    const QString folder = QFileInfo(path).path();
    Files::makeFolder(QFileInfo(folder).path());
    // The calls' words are private: the folder is the owner's alone from the start.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) return;

    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && info.st_size > 0 && info.st_size + line.size() > traceLimit)
        ::rename(name.constData(), QFile::encodeName(path + QStringLiteral(".1")).constData());

    // Must follow the rename, or the line would go into the file moved aside. O_APPEND puts each
    // write at the current end, and O_NOFOLLOW makes the open fail when the name is a symbolic
    // link.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    (void)Files::writeAll(fd, line);
    ::close(fd);
}

}  // namespace PhoneTalk
