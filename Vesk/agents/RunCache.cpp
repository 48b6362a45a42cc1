#include "agents/RunCache.h"

#include "base/Files.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr quint32 kMagic = 0x56524331;  // "VRC1"
constexpr quint32 kVersion = 1;
// A sanity bound on the count a damaged file may claim.
constexpr qint32 kMostRuns = 10'000'000;

void putStamp(QDataStream& out, const FileStamp& stamp)
{
    out << quint64(stamp.dev) << quint64(stamp.ino) << qint64(stamp.size) << qint64(stamp.mtimeNs)
        << qint64(stamp.ctimeNs);
}

FileStamp takeStamp(QDataStream& in)
{
    quint64 dev = 0, ino = 0;
    qint64 size = 0, mtime = 0, ctime = 0;
    in >> dev >> ino >> size >> mtime >> ctime;
    FileStamp stamp;
    stamp.dev = dev_t(dev);
    stamp.ino = ino_t(ino);
    stamp.size = off_t(size);
    stamp.mtimeNs = mtime;
    stamp.ctimeNs = ctime;
    stamp.folder = true;
    return stamp;
}

void putOptional(QDataStream& out, const std::optional<QString>& text)
{
    out << text.has_value();
    if (text) out << *text;
}

std::optional<QString> takeOptional(QDataStream& in)
{
    bool has = false;
    in >> has;
    if (!has) return std::nullopt;
    QString text;
    in >> text;
    return text;
}

}  // namespace

namespace RunCache {

QString fileFor(const QString& cacheFolder, const QString& runsFolder)
{
    // Runs folders are <agent folder>/runs: the agent's folder name names the file.
    return cacheFolder + QLatin1Char('/') + QFileInfo(QFileInfo(runsFolder).path()).fileName() + QStringLiteral(".runs");
}

std::optional<QList<Run>> read(const QString& file, const QString& runsFolder, const FileStamp& stamp)
{
    const auto bytes = Files::read(file);
    if (!bytes) return std::nullopt;
    QDataStream in(*bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion) return std::nullopt;
    QString folder;
    in >> folder;
    if (in.status() != QDataStream::Ok || folder != runsFolder) return std::nullopt;
    if (!(takeStamp(in) == stamp)) return std::nullopt;
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > kMostRuns) return std::nullopt;
    const QString prefix = runsFolder + QLatin1Char('/');
    QList<Run> runs;
    runs.reserve(std::min<qint32>(count, 100'000));
    for (qint32 i = 0; i < count; ++i) {
        Run run;
        in >> run.id >> run.status >> run.question >> run.seen;
        run.resume = takeOptional(in);
        run.sessionID = takeOptional(in);
        run.kind = takeOptional(in);
        if (in.status() != QDataStream::Ok || run.id.isEmpty()) return std::nullopt;
        run.setDir(prefix, run.id);
        runs << std::move(run);
    }
    if (!in.atEnd()) return std::nullopt;
    return runs;
}

bool write(const QString& file, const QString& runsFolder, const FileStamp& stamp, const QList<Run>& runs)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << runsFolder;
    putStamp(out, stamp);
    out << qint32(runs.size());
    for (const Run& run : runs) {
        out << run.id << run.status << run.question << run.seen;
        putOptional(out, run.resume);
        putOptional(out, run.sessionID);
        putOptional(out, run.kind);
    }
    return Files::writeAtomic(file, bytes, Files::Private);
}

}  // namespace RunCache
