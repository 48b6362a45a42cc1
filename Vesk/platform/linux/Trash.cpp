#include "platform/Trash.h"

#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// QFile::moveToTrash does the move: the freedesktop.org layout (files/ and
// info/<name>.trashinfo), into the home trash, or for an item on another mount
// into that mount's .Trash/<uid> or .Trash-<uid>, always a rename. What stays ours:
// - the folder the home trash lives in is made first: Qt 6.4 makes only the
//   Trash folder itself, and when it cannot, moves the item into "files/" under
//   the current folder and answers success;
// - an item already in a trash is refused (Qt would move it within the trash and
//   leave its old info file behind), and so is the root folder;
// - a symbolic link that points nowhere, which Qt takes for missing, is removed:
//   there is nothing behind it to put back;
// - the info file is written again: Qt 6.4 writes the path without the
//   escapes the layout asks for (a "%" or a line break in a name would not read
//   back), and its time from the wall clock rather than ours;
// - a refusal names the item and says why, also when the item's own mount has no
//   trash this user may make and the home trash is on another file system (Qt
//   then answers only "Invalid cross-device link").
namespace {

QString reasonOf(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool within(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Whether the path lies in a trash folder: the home one or one of a mount's.
bool inATrash(const QString& path, const QString& homeTrash)
{
    const QString uid = QString::number(::getuid());
    const QString slashed = path + QLatin1Char('/');
    return within(path, homeTrash) || slashed.contains(QStringLiteral("/.Trash-") + uid + QLatin1Char('/'))
        || slashed.contains(QStringLiteral("/.Trash/") + uid + QLatin1Char('/'));
}

// The home trash folder, made (with its parents) when missing; nothing when it cannot be.
std::optional<QString> makeHomeTrash(QString* why)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = data + QStringLiteral("/Trash");
    if (!Files::makeFolder(data)) {
        *why = data + QStringLiteral(": cannot be made");
        return std::nullopt;
    }
    if (::mkdir(QFile::encodeName(trash).constData(), 0700) != 0 && errno != EEXIST) {
        *why = trash + QStringLiteral(": ") + reasonOf(errno);
        return std::nullopt;
    }
    if (!QFileInfo(trash).isDir()) {
        *why = trash + QStringLiteral(": not a folder");
        return std::nullopt;
    }
    return trash;
}

// Writes the info file of an item Qt has moved to `moved` (<trash>/files/<name>).
// The item is in the trash either way: should this fail, Qt's own info stays.
void rewriteInfo(const QString& original, const QString& moved, const QString& homeTrash)
{
    const QFileInfo item(moved);
    const QString trash = QFileInfo(item.path()).path();
    QString shown = original;  // the home trash keeps the whole path
    if (trash != QDir::cleanPath(homeTrash)) {
        // A mount's trash, "<top>/.Trash-<uid>" or "<top>/.Trash/<uid>", keeps the path from its top.
        QString top = QFileInfo(trash).path();
        if (QFileInfo(top).fileName() == QStringLiteral(".Trash")) top = QFileInfo(top).path();
        shown = QDir(top).relativeFilePath(original);
    }
    const QByteArray info = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(shown, "/")
                            + "\nDeletionDate=" + Time::isoLocal(Time::now()).toLatin1() + '\n';
    Files::writeAtomic(trash + QStringLiteral("/info/") + item.fileName() + QStringLiteral(".trashinfo"), info, 0600);
}

class LinuxTrash final : public Trash {
public:
    bool moveToTrash(const QString& path, QString* error) override
    {
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const auto fail = [&](const QString& why) {
            if (error) *error = absolute + QStringLiteral(": ") + why;
            return false;
        };
        const QFileInfo item(absolute);
        if (!item.exists() && !item.isSymLink()) return fail(reasonOf(ENOENT));
        if (item.fileName().isEmpty()) return fail(QStringLiteral("the root folder cannot be trashed"));
        QString why;
        const auto homeTrash = makeHomeTrash(&why);
        if (!homeTrash) return fail(QStringLiteral("no trash: ") + why);
        if (inATrash(absolute, *homeTrash)) return fail(QStringLiteral("already in the trash"));

        if (!item.exists()) {
            if (QFile::remove(absolute)) return true;
            return fail(QStringLiteral("a symbolic link to nothing that cannot be removed: ") + reasonOf(errno));
        }
        QFile file(absolute);
        if (file.moveToTrash()) {
            rewriteInfo(absolute, QDir::cleanPath(file.fileName()), *homeTrash);
            return true;
        }
        const QString reason = file.errorString();
        if (reason == reasonOf(EXDEV))
            return fail(QStringLiteral("its file system has no trash this user can make, and the home trash is on "
                                       "another one; not moved (") + reason + QLatin1Char(')'));
        return fail(reason);
    }
};

}  // namespace

std::unique_ptr<Trash> Trash::makeNative()
{
    return std::make_unique<LinuxTrash>();
}
