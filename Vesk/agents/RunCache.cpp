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
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/mman.h>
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
    size_t left() const { return size_t(m_end - m_at); }
    bool skip(size_t n)
    {
        if (m_bad || left() < n) {
            m_bad = true;
            return false;
        }
        m_at += n;
        return true;
    }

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

// The whole file, mapped rather than read: a start reads hundreds of these, and
// copying each into memory of its own cost more than all else it does with them.
// The file is only ever replaced by a rename, never cut short in place, so the
// mapping stays whole while it is kept. `bytes` is a view of the mapping, which
// `keep` holds.
struct MappedCache {
    QByteArray bytes;
    std::shared_ptr<const void> keep;
};

std::optional<MappedCache> mapCache(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < qint64(sizeof(CacheHeader)) ||
        st.st_size > qint64(1) << 31) {
        ::close(fd);
        return std::nullopt;
    }
    const size_t size = size_t(st.st_size);
    // Every page is read at once (the checksum goes over them all): one call, not a fault each.
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) return std::nullopt;
    MappedCache mapped;
    mapped.keep = std::shared_ptr<const void>(at, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    mapped.bytes = QByteArray::fromRawData(static_cast<const char*>(at), qsizetype(size));
    return mapped;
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

constexpr size_t kCacheRunBytes = 6 * sizeof(quint32) + 1;  // six string indexes and the seen flag
constexpr size_t kCacheSeenAt = 6 * sizeof(quint32);

const char* cacheBodyOf(const QByteArray& bytes)
{
    return bytes.constData() + sizeof(CacheHeader);
}

// Where a whole file's parts lie. Every index and length in it was checked
// against the bytes, so any run of it can be made without a check of its own.
struct CacheLayout {
    std::vector<quint32> strings;  // where each string begins in the body
    size_t runsAt = 0;             // where the first run's fields begin
    quint32 count = 0;
    std::vector<quint32> others;   // the other entries, as string indexes
    size_t bodyBytes = 0;
};

// The file's layout after its header, checksum, folder and stamp are checked
// (the folder and stamp only when given).
std::optional<CacheLayout> checkedCacheLayout(const QByteArray& bytes, const QString* runsFolder, const FileStamp* stamp)
{
    if (size_t(bytes.size()) < sizeof(CacheHeader)) return std::nullopt;
    CacheIn head(bytes.constData(), sizeof(CacheHeader));
    CacheHeader header;
    header.magic = head.take<quint32>();
    header.version = head.take<quint32>();
    header.checksum = head.take<quint64>();
    header.bodyBytes = head.take<quint64>();
    const char* body = cacheBodyOf(bytes);
    const size_t bodyBytes = size_t(bytes.size()) - sizeof header;
    if (header.magic != kMagic || header.version != kVersion || header.bodyBytes != bodyBytes ||
        header.checksum != checksumOf(body, bodyBytes))
        return std::nullopt;
    CacheIn in(body, bodyBytes);
    const QString folder = in.takeText();
    if (in.bad() || (runsFolder && folder != *runsFolder)) return std::nullopt;
    const FileStamp at = takeStamp(in);
    if (in.bad() || (stamp && !(at == *stamp))) return std::nullopt;

    CacheLayout layout;
    layout.bodyBytes = bodyBytes;
    const quint32 stringCount = in.take<quint32>();
    if (in.bad() || stringCount > kMostRuns * 6) return std::nullopt;
    layout.strings.reserve(std::min<quint32>(stringCount, 100'000));
    std::vector<bool> empty;
    empty.reserve(std::min<quint32>(stringCount, 100'000));
    for (quint32 i = 0; i < stringCount; ++i) {
        layout.strings.push_back(quint32(bodyBytes - in.left()));
        const quint32 word = in.take<quint32>();
        const quint32 n = word & ~kLatin1;
        const size_t width = word & kLatin1 ? 1 : sizeof(QChar);
        if (in.bad() || n > kMostChars || !in.skip(size_t(n) * width)) return std::nullopt;
        empty.push_back(n == 0);
    }
    layout.count = in.take<quint32>();
    if (in.bad() || layout.count > kMostRuns || in.left() < size_t(layout.count) * kCacheRunBytes) return std::nullopt;
    layout.runsAt = bodyBytes - in.left();
    for (quint32 i = 0; i < layout.count; ++i) {
        quint32 fields[6];
        for (quint32& field : fields) field = in.take<quint32>();
        const quint8 seen = in.take<quint8>();
        // The id, status and question are there; the others may be absent.
        for (size_t f = 0; f < 6; ++f)
            if (fields[f] >= stringCount && !(f >= 3 && fields[f] == kNone)) return std::nullopt;
        if (seen > 1 || empty[fields[0]]) return std::nullopt;
    }
    const quint32 otherCount = in.take<quint32>();
    if (in.bad() || otherCount > kMostRuns) return std::nullopt;
    layout.others.reserve(std::min<quint32>(otherCount, 100'000));
    for (quint32 i = 0; i < otherCount; ++i) {
        const quint32 other = in.take<quint32>();
        if (in.bad() || other >= stringCount || empty[other]) return std::nullopt;
        layout.others.push_back(other);
    }
    if (!in.atEnd()) return std::nullopt;
    return layout;
}

// Makes runs of a checked file, each string decoded once however many runs share it.
class CacheDecoder {
public:
    // `all`: most of the file will be made; else a few runs of it.
    CacheDecoder(const char* body, const CacheLayout& layout, const QString& runsFolder, bool all)
        : m_body(body), m_layout(layout), m_prefix(runsFolder + QLatin1Char('/'))
    {
        if (!all) return;
        m_strings.resize(layout.strings.size());
        m_texts.resize(layout.strings.size());
    }

    const QString& string(quint32 index)
    {
        if (m_strings.empty()) {
            auto made = m_some.find(index);
            if (made == m_some.end()) made = m_some.insert(index, decode(index));
            return *made;
        }
        QString& made = m_strings[index];
        if (made.isNull()) made = decode(index);
        return made;
    }
    QString id(quint32 run) { return string(field(run, 0)); }
    Run run(quint32 run)
    {
        Run out;
        out.id = string(field(run, 0));
        out.status = string(field(run, 1));
        out.question = string(field(run, 2));
        out.resume = text(field(run, 3));
        out.sessionID = text(field(run, 4));
        if (const quint32 kind = field(run, 5); kind != kNone) out.kind = string(kind);
        out.seen = m_body[m_layout.runsAt + run * kCacheRunBytes + kCacheSeenAt] != 0;
        out.setDir(m_prefix, out.id);
        return out;
    }

private:
    quint32 field(quint32 run, size_t f) const
    {
        quint32 value;
        std::memcpy(&value, m_body + m_layout.runsAt + run * kCacheRunBytes + f * sizeof(quint32), sizeof value);
        return value;
    }
    QString decode(quint32 index) const
    {
        CacheIn in(m_body + m_layout.strings[index], m_layout.bodyBytes - m_layout.strings[index]);
        QString text = in.takeText();
        // Not null, so an empty string is not decoded again.
        if (text.isNull()) text = QString(QLatin1String(""));
        return text;
    }
    // Made once per string, so runs resuming the same session share its bytes.
    RunText text(quint32 index)
    {
        if (index == kNone) return std::nullopt;
        if (m_texts.empty()) return RunText(string(index));
        std::optional<RunText>& made = m_texts[index];
        if (!made) made = RunText(string(index));
        return *made;
    }

    const char* m_body;
    const CacheLayout& m_layout;
    QString m_prefix;
    std::vector<QString> m_strings;  // all: by index
    std::vector<std::optional<RunText>> m_texts;
    QHash<quint32, QString> m_some;  // a few: those made
};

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
    return readRecent(file, runsFolder, stamp, -1);
}

std::optional<Contents> readRecent(const QString& file, const QString& runsFolder, const FileStamp& stamp, int window)
{
    auto mapped = mapCache(file);
    if (!mapped) return std::nullopt;
    const QByteArray& bytes = mapped->bytes;
    const auto layout = checkedCacheLayout(bytes, &runsFolder, &stamp);
    if (!layout) return std::nullopt;
    CacheDecoder decoder(cacheBodyOf(bytes), *layout, runsFolder, window < 0);
    Contents contents;
    std::vector<quint32> rest;
    if (window >= 0) rest.reserve(layout->count);
    const char* runs = cacheBodyOf(bytes) + layout->runsAt;
    contents.runs.reserve(window < 0 ? qsizetype(std::min<quint32>(layout->count, 100'000)) : window);
    for (quint32 i = 0; i < layout->count; ++i) {
        // The newest runs, and those not seen, whatever their age: what a first look shows.
        if (window < 0 || i < quint32(window) || runs[i * kCacheRunBytes + kCacheSeenAt] == 0) contents.runs.emplaceBack(decoder.run(i));
        else rest.push_back(i);
    }
    contents.others.reserve(qsizetype(layout->others.size()));
    for (const quint32 other : layout->others) contents.others << decoder.string(other);
    if (!rest.empty()) {
        auto left = std::make_shared<Rest>();
        left->bytes = bytes;
        left->mapping = std::move(mapped->keep);
        left->runsFolder = runsFolder;
        left->runs = std::move(rest);
        contents.rest = std::move(left);
    }
    return contents;
}

QList<Run> restRuns(const Rest& rest)
{
    QList<Run> runs;
    const auto layout = checkedCacheLayout(rest.bytes, nullptr, nullptr);
    if (!layout) return runs;  // checked when it was read: not met
    CacheDecoder decoder(cacheBodyOf(rest.bytes), *layout, rest.runsFolder, true);
    runs.reserve(qsizetype(rest.runs.size()));
    for (const quint32 i : rest.runs) runs.emplaceBack(decoder.run(i));
    return runs;
}

QStringList restIds(const Rest& rest)
{
    QStringList ids;
    const auto layout = checkedCacheLayout(rest.bytes, nullptr, nullptr);
    if (!layout) return ids;
    CacheDecoder decoder(cacheBodyOf(rest.bytes), *layout, rest.runsFolder, false);
    ids.reserve(qsizetype(rest.runs.size()));
    for (const quint32 i : rest.runs) ids << decoder.id(i);
    return ids;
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
