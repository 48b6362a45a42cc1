#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <deque>

// The sealed messages already handled, so that a copy recorded at the relay is
// never carried out a second time, after a restart either. Each message is kept
// as a 16-byte digest of its key (sender and message id) with the time it was
// handled, one "<unix seconds> <digest in hex>" line per message.
//
// Paired phones' messages and strangers' are kept apart, so that no flood of
// strangers pushes out a paired phone's message early. A paired phone's is kept
// for `keepDays` (and at most `maxPaired`, the oldest going first) in
// "dezuredadur-seen.txt" (0600): rewritten whole when it is first needed and
// then once a day, appended to and synced in between. A stranger's (only a
// pairing is ever carried out for one) is kept for `strangerHours`, at most
// `maxStrangers` of them, in "dezuredadur-strangers.txt" beside it, appended
// to without a sync: it survives the program's end, and costs no wait on the
// disk. A stranger's pairing that succeeded is kept on as a paired phone's.
class RelaySeen {
public:
    static constexpr int keepDays = 30;
    static constexpr qsizetype maxPaired = 100'000;
    static constexpr int strangerHours = 24;
    static constexpr qsizetype maxStrangers = 4096;

    explicit RelaySeen(QString path);

    bool contains(const QString& key);
    // Records a paired phone's message about to be carried out. False when it
    // was handled before, or when the record cannot be kept on disk (then it
    // must not be carried out either: a restart would forget it).
    bool add(const QString& key);
    // The same for a stranger's message, kept among the strangers'.
    bool addStranger(const QString& key);
    // A stranger's message that paired it: kept from now on as a paired phone's.
    bool keep(const QString& key);
    qsizetype size();
    qsizetype strangers();
    QString path() const { return m_path; }
    QString strangersPath() const { return m_strangersPath; }

    // The lines of a list, for a reader that did not write them (the file's
    // format, fuzzed): digest → time; malformed lines are skipped.
    static QHash<QByteArray, qint64> parse(const QByteArray& bytes);

private:
    void load();
    bool rewrite(qint64 now);
    bool rewriteStrangers();
    bool append(const QString& path, const QByteArray& line, bool sync);
    bool record(const QByteArray& hex, qint64 now);
    static QByteArray digest(const QString& key);

    QString m_path;
    QString m_strangersPath;
    bool m_loaded = false;
    bool m_unreadable = false;           // the file is there but can't be read: record nothing
    bool m_strangersUnreadable = false;  // the same for strangers': serve no stranger
    QHash<QByteArray, qint64> m_seen;    // digest (hex) → when, in unix seconds
    qsizetype m_lines = 0;               // lines in the file now
    qint64 m_rewrittenAt = 0;
    QHash<QByteArray, qint64> m_strangers;
    std::deque<QByteArray> m_strangerOrder;  // oldest first; may name some that went
    qsizetype m_strangerLines = 0;
};
