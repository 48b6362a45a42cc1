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
// to without a sync and many lines at once (by `flush`, which the owner calls
// once its burst of messages is handled): a flood of strangers costs no write
// each, and no wait on the disk; past `maxStrangers` lines the file is written
// whole with the newest, at a load too. Losing the last of them to a crash of the
// computer is harmless: a stranger's request is only ever a pairing, and a
// refused one is refused again. A stranger's pairing that succeeded is kept on
// as a paired phone's, synced at once.
class RelaySeen {
public:
    static constexpr int keepDays = 30;
    static constexpr qsizetype maxPaired = 100'000;
    static constexpr int strangerHours = 24;
    static constexpr qsizetype maxStrangers = 4096;

    // Strangers' lines written together at most, whether or not `flush` came.
    static constexpr qsizetype strangerBatch = 512;

    explicit RelaySeen(QString path);
    ~RelaySeen();
    RelaySeen(const RelaySeen&) = delete;
    RelaySeen& operator=(const RelaySeen&) = delete;

    // Reads the lists (once), cutting the strangers' file to its bound.
    void prepare() { load(); }
    bool contains(const QString& key);
    // Records a paired phone's message about to be carried out. False when it
    // was handled before, or when the record cannot be kept on disk (then it
    // must not be carried out either: a restart would forget it).
    bool add(const QString& key);
    // The same for a stranger's message, kept among the strangers'.
    bool addStranger(const QString& key);
    // A stranger's message that paired it: kept from now on as a paired phone's.
    bool keep(const QString& key);
    // Writes the strangers' records not on disk yet, in one go.
    void flush();
    bool pending() const { return m_pendingLines > 0; }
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
    QByteArray m_pending;                // strangers' lines not written yet
    qsizetype m_pendingLines = 0;
};
