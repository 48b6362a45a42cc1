#include "agents/RunCache.h"

#include "base/Files.h"
#include "base/FilesGuard.h"
#include "platform/XdgFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The file, in this machine's byte order (a file from another fails its magic
// and is rebuilt):
//   header   magic, version, checksum of the body, length of the body
//   body     runs folder, its stamp, the distinct strings of its runs, then per
//            run seven fields: six indexes into the strings (kNone for an
//            optional field the run has not) and the seen flag; then the
//            folder's other entries as indexes into the strings.
// Thousands of runs say "done" and ask the same question, so each string is
// stored, decoded and allocated once, and the runs share it. A string whose
// characters are all Latin-1 (ids, sessions, most words) is stored one byte a
// character: half the bytes to read and check.
namespace {

constexpr quint32 kMagic = 0x56524333;  // "VRC3"
constexpr quint32 kVersion = 3;
constexpr quint32 kNone = 0xFFFFFFFFu;
constexpr quint32 kLatin1 = 0x80000000u;  // in a text's length: one byte a character
// Sanity bounds on the counts a damaged file may claim.
constexpr quint32 kMostRuns = 10'000'000;
constexpr quint32 kMostChars = 1u << 28;

struct CacheHeader {
    quint32 magic = kMagic;
    quint32 version = kVersion;
    quint64 checksum = 0;
    quint64 bodyBytes = 0;
};

// Not for safety against a forger (the file is the user's own), only to tell
// a file cut short, overwritten or half written by a crash from a whole one.
quint64 checksumOf(const char* data, size_t n)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ (w * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ uchar(data[i])) * 0x100000001B3ull;
    return h ^ (h >> 32);
}

class CacheOut {
public:
    template <typename T>
    void put(T value)
    {
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putText(const QString& text)
    {
        const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
        if (!latin1) {
            put(quint32(text.size()));
            m_bytes.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
            return;
        }
        put(quint32(text.size()) | kLatin1);
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + text.size());
        char* out = m_bytes.data() + at;
        for (const QChar c : text) *out++ = char(c.unicode());
    }
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads what CacheOut wrote; every read past the end or out of bounds marks it bad.
class CacheIn {
public:
    CacheIn(const char* data, size_t size) : m_at(data), m_end(data + size) {}

    template <typename T>
    T take()
    {
        T value{};
        if (size_t(m_end - m_at) < sizeof value) {
            m_bad = true;
            return value;
        }
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    QString takeText()
    {
        const quint32 word = take<quint32>();
        const quint32 n = word & ~kLatin1;
        const size_t width = word & kLatin1 ? 1 : sizeof(QChar);
        if (m_bad || n > kMostChars || size_t(m_end - m_at) < size_t(n) * width) {
            m_bad = true;
            return {};
        }
        if (width == 1) {
            QString text = QString::fromLatin1(m_at, qsizetype(n));
            m_at += n;
            return text;
        }
        QString text(qsizetype(n), Qt::Uninitialized);
        std::memcpy(static_cast<void*>(text.data()), m_at, size_t(n) * sizeof(QChar));
        m_at += size_t(n) * sizeof(QChar);
        return text;
    }
    bool bad() const { return m_bad; }
    bool atEnd() const { return m_at == m_end; }

private:
    const char* m_at;
    const char* m_end;
    bool m_bad = false;
};

void putStamp(CacheOut& out, const FileStamp& stamp)
{
    out.put(quint64(stamp.dev));
    out.put(quint64(stamp.ino));
    out.put(qint64(stamp.size));
    out.put(qint64(stamp.mtimeNs));
    out.put(qint64(stamp.ctimeNs));
}

FileStamp takeStamp(CacheIn& in)
{
    FileStamp stamp;
    stamp.dev = dev_t(in.take<quint64>());
    stamp.ino = ino_t(in.take<quint64>());
    stamp.size = off_t(in.take<qint64>());
    stamp.mtimeNs = in.take<qint64>();
    stamp.ctimeNs = in.take<qint64>();
    stamp.folder = true;
    return stamp;
}

// The whole file through one open and, for a file of the usual size, one read.
std::optional<QByteArray> slurpCache(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < qint64(sizeof(CacheHeader)) ||
        st.st_size > qint64(1) << 31) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    // One byte more than the stamp said: the file grew meanwhile; the checksum would not hold.
    char more;
    const bool longer = got == bytes.size() && ::read(fd, &more, 1) > 0;
    ::close(fd);
    if (got != bytes.size() || longer) return std::nullopt;
    return bytes;
}

QByteArray encodeCache(const QString& runsFolder, const FileStamp& stamp, const QList<Run>& runs, const QStringList& others)
{
    QHash<QString, quint32> index;
    std::vector<QString> strings;  // copies share the runs' strings; a RunText's is made here
    auto indexOf = [&](const QString& text) {
        const auto it = index.constFind(text);
        if (it != index.cend()) return *it;
        const quint32 at = quint32(strings.size());
        index.insert(text, at);
        strings.push_back(text);
        return at;
    };
    auto optionalIndex = [&](const std::optional<QString>& text) { return text ? indexOf(*text) : kNone; };
    auto textIndex = [&](const RunText& text) { return text ? indexOf(*text) : kNone; };
    std::vector<quint32> fields;
    fields.reserve(size_t(runs.size()) * 6);
    for (const Run& run : runs)
        for (quint32 field : {indexOf(run.id), indexOf(run.status), indexOf(run.question), textIndex(run.resume),
                              textIndex(run.sessionID), optionalIndex(run.kind)})
            fields.push_back(field);
    std::vector<quint32> otherFields;
    otherFields.reserve(size_t(others.size()));
    for (const QString& name : others) otherFields.push_back(indexOf(name));

    CacheOut out;
    out.put(CacheHeader());
    out.putText(runsFolder);
    putStamp(out, stamp);
    out.put(quint32(strings.size()));
    for (const QString& text : strings) out.putText(text);
    out.put(quint32(runs.size()));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        for (size_t f = 0; f < 6; ++f) out.put(fields[size_t(i) * 6 + f]);
        out.put(quint8(runs.at(i).seen ? 1 : 0));
    }
    out.put(quint32(otherFields.size()));
    for (const quint32 field : otherFields) out.put(field);
    QByteArray& bytes = out.bytes();
    CacheHeader header;
    header.bodyBytes = quint64(bytes.size()) - sizeof header;
    header.checksum = checksumOf(bytes.constData() + sizeof header, size_t(header.bodyBytes));
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

}  // namespace

namespace RunCache {

QString folderFor(const QString& dataFolder)
{
    const QString data = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    QString name = QFileInfo(data).fileName();
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(data), QCryptographicHash::Sha256).toHex().left(8);
    const QString folder = XdgFolders::cache() + QStringLiteral("/vesk/") + name + QLatin1Char('-') + QString::fromLatin1(digest)
        + QStringLiteral("/runs");
    // Where earlier builds kept it, inside the data folder the engine shares.
    const QString former = data + QStringLiteral("/cache/runs");
    if (QFileInfo(former).isDir() && !QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).path());
        if (QDir().rename(former, folder)) QDir().rmdir(data + QStringLiteral("/cache"));
    }
    return folder;
}

QString fileFor(const QString& cacheFolder, const QString& runsFolder)
{
    // Runs folders are <agent folder>/runs: the agent's folder name names the file.
    return cacheFolder + QLatin1Char('/') + QFileInfo(QFileInfo(runsFolder).path()).fileName() + QStringLiteral(".runs");
}

std::optional<Contents> read(const QString& file, const QString& runsFolder, const FileStamp& stamp)
{
    const auto bytes = slurpCache(file);
    if (!bytes || size_t(bytes->size()) < sizeof(CacheHeader)) return std::nullopt;
    CacheIn head(bytes->constData(), sizeof(CacheHeader));
    CacheHeader header;
    header.magic = head.take<quint32>();
    header.version = head.take<quint32>();
    header.checksum = head.take<quint64>();
    header.bodyBytes = head.take<quint64>();
    const char* body = bytes->constData() + sizeof header;
    const size_t bodyBytes = size_t(bytes->size()) - sizeof header;
    if (header.magic != kMagic || header.version != kVersion || header.bodyBytes != bodyBytes ||
        header.checksum != checksumOf(body, bodyBytes))
        return std::nullopt;
    CacheIn in(body, bodyBytes);
    if (in.takeText() != runsFolder || in.bad()) return std::nullopt;
    if (!(takeStamp(in) == stamp) || in.bad()) return std::nullopt;

    const quint32 stringCount = in.take<quint32>();
    if (in.bad() || stringCount > kMostRuns * 6) return std::nullopt;
    std::vector<QString> strings;
    strings.reserve(std::min<quint32>(stringCount, 100'000));
    for (quint32 i = 0; i < stringCount; ++i) {
        strings.push_back(in.takeText());
        if (in.bad()) return std::nullopt;
    }
    const quint32 count = in.take<quint32>();
    if (in.bad() || count > kMostRuns) return std::nullopt;

    bool ok = true;
    auto string = [&](quint32 index) -> const QString& {
        static const QString none;
        if (index < strings.size()) return strings[index];
        ok = false;
        return none;
    };
    auto optional = [&](quint32 index) -> std::optional<QString> {
        if (index == kNone) return std::nullopt;
        return string(index);
    };
    // Made once per string, so runs resuming the same session share its bytes.
    std::vector<std::optional<RunText>> texts(strings.size());
    auto text = [&](quint32 index) -> RunText {
        if (index == kNone) return std::nullopt;
        if (index >= texts.size()) {
            ok = false;
            return std::nullopt;
        }
        std::optional<RunText>& made = texts[index];
        if (!made) made = RunText(strings[index]);
        return *made;
    };
    const QString prefix = runsFolder + QLatin1Char('/');
    Contents contents;
    QList<Run>& runs = contents.runs;
    runs.reserve(std::min<quint32>(count, 100'000));
    for (quint32 i = 0; i < count; ++i) {
        quint32 fields[6];
        for (quint32& field : fields) field = in.take<quint32>();
        const quint8 seen = in.take<quint8>();
        if (in.bad() || seen > 1) return std::nullopt;
        // Made in its place in the list: a run moved in is seven strings moved.
        Run& run = runs.emplaceBack();
        run.id = string(fields[0]);
        run.status = string(fields[1]);
        run.question = string(fields[2]);
        run.resume = text(fields[3]);
        run.sessionID = text(fields[4]);
        run.kind = optional(fields[5]);
        run.seen = seen != 0;
        if (!ok || run.id.isEmpty()) return std::nullopt;
        run.setDir(prefix, run.id);
    }
    const quint32 otherCount = in.take<quint32>();
    if (in.bad() || otherCount > kMostRuns) return std::nullopt;
    contents.others.reserve(std::min<quint32>(otherCount, 100'000));
    for (quint32 i = 0; i < otherCount; ++i) {
        const QString& name = string(in.take<quint32>());
        if (in.bad() || !ok || name.isEmpty()) return std::nullopt;
        contents.others << name;
    }
    if (!in.atEnd()) return std::nullopt;
    return contents;
}

bool write(const QString& file, const QString& runsFolder, const FileStamp& stamp, const QList<Run>& runs,
           const QStringList& others)
{
    const QByteArray bytes = encodeCache(runsFolder, stamp, runs, others);
    const QString folder = QFileInfo(file).path();
    if (!Files::makeFolder(folder)) return false;  // made 0700 where missing
    // A new file renamed over the old, so a reader sees one or the other. No
    // fsync: a start writes a hundred of these, two syncs each cost tens of ms
    // on a busy disk, and a file a crash cut short fails its checksum and is
    // rebuilt from the folders.
    const QByteArray target = QFile::encodeName(file);
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written = ::fchmod(fd, 0600) == 0 && Files::writeAll(fd, bytes);
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

}  // namespace RunCache
