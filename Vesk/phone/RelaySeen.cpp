#include "phone/RelaySeen.h"

#include "base/Files.h"
#include "base/Log.h"
#include "base/Time.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

qint64 unixSeconds()
{
    return Time::now().toSecsSinceEpoch();
}

constexpr qint64 keptSeconds = qint64(RelaySeen::keepDays) * 24 * 3600;

bool isHex(QByteArrayView text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

QByteArray RelaySeen::digest(const QString& key)
{
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).left(16).toHex();
}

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
        seen.insert(hex, std::max(when, seen.value(hex)));
    }
    return seen;
}

void RelaySeen::load()
{
    if (m_loaded) return;
    m_loaded = true;
    const Files::Read<QByteArray> read = Files::contents(m_path);
    if (read.isUnreadable()) {
        m_unreadable = true;
        Log::line(QStringLiteral("dezuredadur: can't read ") + QFileInfo(m_path).fileName() + QStringLiteral(": ") +
                  read.reason() + QStringLiteral("; relay requests are not carried out"));
        return;
    }
    if (read.hasValue()) {
        m_seen = parse(*read);
        m_lines = read->count('\n');
    }
    rewrite(unixSeconds());
}

bool RelaySeen::rewrite(qint64 now)
{
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        if (now - it.value() > keptSeconds) it = m_seen.erase(it);
        else ++it;
    }
    QByteArray bytes;
    bytes.reserve(m_seen.size() * 45);
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it)
        bytes += QByteArray::number(it.value()) + ' ' + it.key() + '\n';
    if (!Files::writeAtomic(m_path, bytes, Files::Private)) return false;
    m_lines = m_seen.size();
    m_rewrittenAt = now;
    return true;
}

bool RelaySeen::append(const QByteArray& line)
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = Files::writeAll(fd, line) && ::fdatasync(fd) == 0;
    ::close(fd);
    if (ok) ++m_lines;
    return ok;
}

bool RelaySeen::contains(const QString& key)
{
    load();
    return m_seen.contains(digest(key));
}

qsizetype RelaySeen::size()
{
    load();
    return m_seen.size();
}

bool RelaySeen::add(const QString& key)
{
    load();
    if (m_unreadable) return false;
    const QByteArray hex = digest(key);
    if (m_seen.contains(hex)) return false;
    const qint64 now = unixSeconds();
    m_seen.insert(hex, now);
    // Once a day (or with no file) one whole rewrite drops the stale; else one line more.
    const bool kept = now - m_rewrittenAt > 24 * 3600 || !QFileInfo::exists(m_path)
                          ? rewrite(now)
                          : append(QByteArray::number(now) + ' ' + hex + '\n');
    if (!kept) {
        Log::line(QStringLiteral("dezuredadur: can't record a handled request; not carried out"));
        m_seen.remove(hex);
        return false;
    }
    return true;
}
