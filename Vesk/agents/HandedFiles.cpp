#include "agents/HandedFiles.h"

#include "base/Files.h"

#include <QDir>
#include <QUuid>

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

}  // namespace HandedFiles
