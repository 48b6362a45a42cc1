#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

// The sealed messages already handled, so that a copy recorded at the relay is
// never carried out a second time, after a restart either. Each message is kept
// as a 16-byte digest of its key (sender and message id) with the time it was
// handled, for `keepDays`: bounded by age, not by count, so no flood of other
// messages pushes one out early. The list is "dezuredadur-seen.txt" (0600) in
// the phone folder, one "<unix seconds> <digest in hex>" line per message:
// rewritten whole (atomically, dropping what is stale) when it is first needed
// and then once a day, appended to and synced in between.
class RelaySeen {
public:
    static constexpr int keepDays = 30;

    explicit RelaySeen(QString path) : m_path(std::move(path)) {}

    bool contains(const QString& key);
    // Records a message about to be carried out. False when it was handled
    // before, or when the record cannot be kept on disk (then it must not be
    // carried out either: a restart would forget it).
    bool add(const QString& key);
    qsizetype size();
    QString path() const { return m_path; }

    // The lines of a list, for a reader that did not write them (the file's
    // format, fuzzed): digest → time; malformed lines are skipped.
    static QHash<QByteArray, qint64> parse(const QByteArray& bytes);

private:
    void load();
    bool rewrite(qint64 now);
    bool append(const QByteArray& line);
    static QByteArray digest(const QString& key);

    QString m_path;
    bool m_loaded = false;
    bool m_unreadable = false;        // the file is there but can't be read: record nothing
    QHash<QByteArray, qint64> m_seen; // digest (hex) → when, in unix seconds
    qsizetype m_lines = 0;            // lines in the file now
    qint64 m_rewrittenAt = 0;
};
