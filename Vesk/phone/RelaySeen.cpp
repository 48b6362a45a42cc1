/*
 * Remembers which relay requests were already handled, so that none is carried out twice, even
 * after a restart. Keys are kept as short digests with a time, in two sets with a file each:
 * paired phones' records are synced to disk before a request counts as recorded, strangers' are
 * gathered and appended in batches. The public calls load the files on first use, and a new key is
 * checked against both sets. keep() moves a stranger's request over to the paired set.
 */
#include "phone/RelaySeen.h"

#include "base/Files.h"
#include "base/Log.h"
#include "base/Time.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

qint64 unixSeconds()
{
    return Time::now().toSecsSinceEpoch();
}

constexpr qint64 keptSeconds = qint64(RelaySeen::keepDays) * 24 * 3600;

// Lower case only, as toHex() writes it; an upper-case digest would never match a lookup.
bool isHex(QByteArrayView text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

// Half of the SHA-256 is kept: 16 bytes, written as 32 hex digits, which is the length parse()
// insists on.
QByteArray RelaySeen::digest(const QString& key)
{
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).left(16).toHex();
}

// A line is a time, one space and 32 hex digits: "1000 " plus a digest is 37 long with the space
// at 4, and 37 - 4 - 1 = 32. Other lines, such as one cut short by a crash, are skipped alone.
QHash<QByteArray, qint64> RelaySeen::parse(const QByteArray& bytes)
{
    QHash<QByteArray, qint64> seen;
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space <= 0 || line.size() - space - 1 != 32) continue;
        const QByteArray hex = line.mid(space + 1);
        if (!isHex(hex)) continue;
        bool ok = false;
        const qint64 when = line.left(space).toLongLong(&ok);
        if (!ok || when < 0) continue;
        // A digest listed twice keeps its latest time; value() gives 0 for a new one.
        seen.insert(hex, std::max(when, seen.value(hex)));
    }
    return seen;
}

RelaySeen::RelaySeen(QString path)
    : m_path(std::move(path)),
      m_strangersPath(QFileInfo(m_path).absolutePath() + QStringLiteral("/dezuredadur-strangers.txt"))
{
}

RelaySeen::~RelaySeen()
{
    flush();
}

void RelaySeen::load()
{
    if (m_loaded) return;
    // Set before reading, so a failure is logged once and the files aren't tried again by this
    // object.
    m_loaded = true;
    const qint64 now = unixSeconds();
    const Files::Read<QByteArray> strangers = Files::contents(m_strangersPath);
    if (strangers.isUnreadable()) {
        m_strangersUnreadable = true;
        Log::line(QStringLiteral("dezuredadur: can't read ") + QFileInfo(m_strangersPath).fileName() + QStringLiteral(": ") +
                  strangers.reason() + QStringLiteral("; pairings through the relay are not carried out"));
    } else if (strangers.hasValue()) {
        // The newest that are not stale, in the order they came.
        QList<std::pair<qint64, QByteArray>> kept;
        const QHash<QByteArray, qint64> read = parse(*strangers);
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            if (now - it.value() <= qint64(strangerHours) * 3600) kept.append({it.value(), it.key()});
        // Pairs sort by time first, so the oldest are at the front, where the cut below and
        // addStranger() take them.
        std::sort(kept.begin(), kept.end());
        if (kept.size() > maxStrangers) kept.remove(0, kept.size() - maxStrangers);
        for (const auto& [when, hex] : kept) {
            m_strangers.insert(hex, when);
            m_strangerOrder.push_back(hex);
        }
        m_strangerLines = strangers->count('\n');
        // More lines than entries means some were stale, repeated, malformed or over the count;
        // the rewrite clears them out.
        if (m_strangerLines > m_strangers.size()) rewriteStrangers();
    }
    const Files::Read<QByteArray> read = Files::contents(m_path);
    if (read.isUnreadable()) {
        m_unreadable = true;
        Log::line(QStringLiteral("dezuredadur: can't read ") + QFileInfo(m_path).fileName() + QStringLiteral(": ") +
                  read.reason() + QStringLiteral("; relay requests are not carried out"));
        // Leaves before the rewrite below, which would otherwise replace the unreadable file with
        // an empty set.
        return;
    }
    if (read.hasValue()) {
        m_seen = parse(*read);
        m_lines = read->count('\n');
    }
    rewrite(now);
}

// Trims the set by age and then by count, and writes all of it. If the write fails, m_rewrittenAt
// stays as it was, so a rewrite that was due by age remains due at the next record.
bool RelaySeen::rewrite(qint64 now)
{
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        if (now - it.value() > keptSeconds) it = m_seen.erase(it);
        else ++it;
    }
    // Past the count, the oldest go.
    if (m_seen.size() > maxPaired) {
        QList<std::pair<qint64, QByteArray>> all;
        all.reserve(m_seen.size());
        for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it) all.append({it.value(), it.key()});
        std::sort(all.begin(), all.end());
        for (qsizetype i = 0; i < all.size() - maxPaired; ++i) m_seen.remove(all[i].second);
    }
    QByteArray bytes;
    // Room for a ten-digit time, a space, 32 digits and a newline, 44 bytes, with one to spare.
    bytes.reserve(m_seen.size() * 45);
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it)
        bytes += QByteArray::number(it.value()) + ' ' + it.key() + '\n';
    if (!Files::writeAtomic(m_path, bytes, Files::Private)) return false;
    m_lines = m_seen.size();
    m_rewrittenAt = now;
    return true;
}

bool RelaySeen::rewriteStrangers()
{
    QByteArray bytes;
    bytes.reserve(m_strangers.size() * 45);
    // Written in order of arrival. The order list may still name digests that keep() has taken out
    // of the map, so each is looked up.
    for (const QByteArray& hex : m_strangerOrder)
        if (const auto it = m_strangers.constFind(hex); it != m_strangers.cend())
            bytes += QByteArray::number(it.value()) + ' ' + hex + '\n';
    // Through a file beside it and a rename, without a sync: a crash of the
    // computer may lose strangers' records, never a paired phone's.
    const QString temporary = m_strangersPath + QStringLiteral(".new");
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written = Files::writeAll(fd, bytes);
    ::close(fd);
    // The rename puts the new file in place in one step; on failure the old one stays and the
    // temporary is removed.
    if (!written || ::rename(name.constData(), QFile::encodeName(m_strangersPath).constData()) != 0) {
        ::unlink(name.constData());
        return false;
    }
    m_strangerLines = m_strangers.size();
    return true;
}

// With `sync` the file must already exist, and success means the line has reached the disk.
// Without it the file is created at need and the line may still sit in the system's cache.
bool RelaySeen::append(const QString& path, const QByteArray& line, bool sync)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | (sync ? 0 : O_CREAT), 0600);
    if (fd < 0) return false;
    const bool ok = Files::writeAll(fd, line) && (!sync || ::fdatasync(fd) == 0);
    ::close(fd);
    return ok;
}

bool RelaySeen::contains(const QString& key)
{
    load();
    const QByteArray hex = digest(key);
    return m_seen.contains(hex) || m_strangers.contains(hex);
}

qsizetype RelaySeen::size()
{
    load();
    return m_seen.size();
}

qsizetype RelaySeen::strangers()
{
    load();
    return m_strangers.size();
}

// The digest goes in before the write because a whole rewrite saves the set itself. If the write
// fails it comes out again, so the request isn't taken for a handled one.
bool RelaySeen::record(const QByteArray& hex, qint64 now)
{
    m_seen.insert(hex, now);
    // Once a day (with no file, or past the count) one whole rewrite drops the old; else one line more.
    const bool whole = now - m_rewrittenAt > 24 * 3600 || !QFileInfo::exists(m_path) || m_seen.size() > maxPaired + maxPaired / 8;
    const bool kept = whole ? rewrite(now) : append(m_path, QByteArray::number(now) + ' ' + hex + '\n', true);
    if (!kept) {
        Log::line(QStringLiteral("dezuredadur: can't record a handled request; not carried out"));
        m_seen.remove(hex);
        return false;
    }
    if (!whole) ++m_lines;
    return true;
}

// True only for a key seen for the first time and safely recorded; false covers repeats as well as
// failures, and in both cases the request must not be carried out.
bool RelaySeen::add(const QString& key)
{
    load();
    if (m_unreadable) return false;
    const QByteArray hex = digest(key);
    if (m_seen.contains(hex) || m_strangers.contains(hex)) return false;
    return record(hex, unixSeconds());
}

// The digest counts in memory at once, but its line waits for the batch, so true doesn't mean it
// is on disk.
bool RelaySeen::addStranger(const QString& key)
{
    load();
    if (m_unreadable || m_strangersUnreadable) return false;
    const QByteArray hex = digest(key);
    if (m_seen.contains(hex) || m_strangers.contains(hex)) return false;
    const qint64 now = unixSeconds();
    // The oldest, and the stale, make way.
    while (!m_strangerOrder.empty()) {
        const auto it = m_strangers.constFind(m_strangerOrder.front());
        if (it != m_strangers.cend() && m_strangers.size() < maxStrangers && now - it.value() <= qint64(strangerHours) * 3600)
            break;
        if (it != m_strangers.cend()) m_strangers.erase(it);
        m_strangerOrder.pop_front();
    }
    m_strangers.insert(hex, now);
    m_strangerOrder.push_back(hex);
    m_pending += QByteArray::number(now) + ' ' + hex + '\n';
    if (++m_pendingLines >= strangerBatch) flush();
    return true;
}

void RelaySeen::flush()
{
    if (m_pendingLines == 0) return;
    // Past the count, one rewrite keeps what is kept.
    const bool whole = m_strangerLines + m_pendingLines > maxStrangers;
    const bool kept = whole ? rewriteStrangers() : append(m_strangersPath, m_pending, false);
    if (!kept) Log::line(QStringLiteral("dezuredadur: can't record strangers' requests"));
    else if (!whole) m_strangerLines += m_pendingLines;
    // Dropped even when the write failed: the digests still count in memory, and the next whole
    // rewrite includes those still held.
    m_pending.clear();
    m_pendingLines = 0;
}

bool RelaySeen::keep(const QString& key)
{
    load();
    if (m_unreadable) return false;
    const QByteArray hex = digest(key);
    // Unlike add(), a key already in the paired set is a success here, so calling this twice does
    // no harm.
    if (m_seen.contains(hex)) return true;
    // Only the map entry goes; the name left in m_strangerOrder is skipped or popped later.
    m_strangers.remove(hex);
    return record(hex, unixSeconds());
}
