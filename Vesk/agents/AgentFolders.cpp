/*
 * Builds paths to single folder entries, checks whether a path is occupied and renames without
 * replacing, reporting failure through return values.
 */
#include "agents/AgentFolders.h"

#include "base/Files.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace AgentFolders {

std::optional<QString> entry(const QString& folder, const QString& name)
{
    if (name.contains(QLatin1Char('/'))) return std::nullopt;
    return Files::childPath(folder, name);
}

bool present(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test.
    return info.exists() || info.isSymLink();
}

bool moveEntry(const QString& from, const QString& to, int* error)
{
    int failure = 0;
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) return true;
    // Saved at once, since later calls such as present() may overwrite errno.
    failure = errno;
    if (failure == EINVAL || failure == ENOSYS) {
        // A file system without the flag: a look first has to do.
        if (present(to)) {
            // The same code renameat2 gives for a taken target, so callers handle one case.
            failure = EEXIST;
        } else if (::rename(src.constData(), dst.constData()) == 0) {
            return true;
        } else {
            failure = errno;
        }
    }
    if (error) *error = failure;
    return false;
}

}  // namespace AgentFolders
