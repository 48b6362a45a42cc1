#pragma once
#include "base/Later.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTimer>
#include <functional>

#include <qcoro/qcorotask.h>

// Child processes: explicit argument lists (never a shell), the inherited
// environment plus what the caller adds, both pipes drained while the child
// runs, output decoded as UTF-8 without losing a character split across reads.
// A Proc owns itself until the child has finished, then deletes itself.
// Writing to a child that has gone raises SIGPIPE: the process's main ignores it.
// Each stream is bounded (ProcOptions::out, err): a child that writes without
// end never takes more memory than its bounds.

// What is kept of one stream, and what happens past `bytes`.
struct ProcBound {
    enum class Keep {
        head,  // the first bytes; the rest is read and dropped while the child runs on
        tail,  // the last bytes
        cap,   // all of it up to the cap; past it the child is ended (ProcResult::over)
    };
    qint64 bytes = 0;
    Keep keep = Keep::cap;

    // Unless a caller says otherwise: a cap well above anything a child of
    // ours answers, and the end of what it says on standard error.
    static constexpr qint64 outCap = 64 * 1024 * 1024;
    static constexpr qint64 errTail = 64 * 1024;
};

struct ProcResult {
    bool started = false;     // false: the program could not be started at all
    bool timedOut = false;
    int exitCode = -1;        // -1 when the child crashed or was killed
    int signal = 0;           // the signal that ended it, when one did
    QString out;
    QByteArray outBytes;      // standard output undecoded, with ProcOptions::rawOut
    QString err;
    bool outUtf8 = true;      // false: standard output held bytes that are not UTF-8
    bool errUtf8 = true;
    QString error;            // why it did not start or did not finish ("output over 64 MB")
    bool over = false;        // a stream passed its cap, so the child was ended
    qint64 outSeen = 0;       // bytes read from each stream, kept or not
    qint64 errSeen = 0;
    bool ok() const { return started && !timedOut && !over && exitCode == 0; }
};

struct ProcOptions {
    // How a child's life relates to this program's.
    enum class Life {
        // Ends with this program, however it ends (SIGTERM when we are gone): the
        // children that serve us, such as live sessions, warm agents, speech
        // servers and readers, mean nothing without us. Each leads a process group
        // of its own, so what it starts in turn ends with it: when it ends, when it
        // is stopped, and when the program ends (SIGTERM to the group, SIGKILL
        // after `Proc::groupGraceMs`).
        endsWithUs,
        // Started in a session of its own: a run of the engine that finishes its
        // work and writes its results after we are gone, out of reach of the
        // signals a terminal sends to our session.
        onItsOwn,
    };
    Life life = Life::endsWithUs;
    bool privateFiles = false;          // what the child creates is the user's alone (umask 077)
    QMap<QString, QString> env;         // set (or replace) these variables
    QStringList unset;                  // remove these variables
    QByteArray input;                   // written to standard input, which is then closed
    bool keepInputOpen = false;         // for line protocols: write() later
    QString workingDirectory;
    int timeoutMs = 0;                  // 0: no limit
    bool rawOut = false;                // keep standard output as bytes (outBytes) for a decoder of its own
    bool dropErr = false;               // standard error to the null device
    bool mergeErr = false;              // standard error into standard output's pipe, read as one text
    std::function<void(const QString& line)> onOutLine;  // each complete stdout line
    // Standard output as it arrives, decoded but not cut into lines, for a
    // protocol that must see line ends exactly (a carriage return, a last line
    // that never ended).
    std::function<void(const QString& text)> onOutText;
    std::function<void(const QString& line)> onErrLine;
    // What is kept of each stream in the result. A stream handed to onOutText,
    // onOutLine or onErrLine is not kept as well, and its bound holds for one
    // line: under a cap a longer line ends the child ("output line over 64 MB"),
    // else it is handed over in pieces of the bound.
    ProcBound out{ProcBound::outCap, ProcBound::Keep::cap};
    ProcBound err{ProcBound::errTail, ProcBound::Keep::tail};
};

// Wakes a coroutine waiting for a child.
class ProcSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

class Proc : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ProcResult&)>;

    // Starts the program; `done` is called once, on this thread, when the child
    // has ended (or could not start, or timed out and was killed).
    static Proc* start(const QString& program, const QStringList& args, const ProcOptions& options, Done done);
    // The same as a coroutine.
    static QCoro::Task<ProcResult> run(QString program, QStringList args, ProcOptions options = {});

    void write(const QByteArray& bytes);
    void closeInput();
    void kill();
    qint64 pid() const;
    bool running() const;
    // Bytes read so far from both streams, and how many of them are held for
    // the result; never more than the two bounds.
    qint64 seen() const { return m_out.seen + m_err.seen; }
    qint64 kept() const { return m_out.kept + m_err.kept; }

    // The environment a child gets: this process's plus the options'.
    static QProcessEnvironment environmentFor(const ProcOptions& options);

    // "output over 64 MB": the failure of a child whose standard output passed its cap.
    static QString outputOver(qint64 bytes);
    // "64 MB", "64 KB", "100 bytes"
    static QString sizeText(qint64 bytes);

    // Children started on this thread whose `done` has not been called yet, so
    // a test can tell that nothing it started is still on its way.
    static int unfinished();
    // At the end of the program, once the groups are ended: every child of this
    // thread not answered yet is reaped and answered, and its Proc goes (a child
    // on its own goes on, its Proc kept). Run as the program ends.
    static void answerLeft();

    // What is left of a group gets SIGKILL this long after its SIGTERM.
    static constexpr int groupGraceMs = 2000;
    // Ends the groups of every child of ours still running, and what is left of
    // groups whose leader has ended: SIGTERM, then SIGKILL to whatever is still
    // there after `graceMs`, waited for here. Run as the program ends.
    static void endGroups(int graceMs = groupGraceMs);
    // Ends a process group while anything of it runs: SIGTERM now, SIGKILL to
    // what is left after `groupGraceMs`. For a child on its own, whose pid names
    // its session and group, and what it left running.
    static void endGroupOf(qint64 group);
    // A process of the group has not ended yet.
    static bool groupRuns(qint64 group);
    // The grace after a group's SIGTERM runs on these timers (a test's clock).
    static void setGroupScheduleForTesting(Later::Schedule schedule);

private:
    // One stream as it is read: what is kept of it and what is still to hand over.
    struct Stream {
        ProcBound bound;
        bool raw = false;            // kept as bytes, not decoded
        bool handed = false;         // handed to a callback, not kept
        QStringDecoder decoder{QStringDecoder::Utf8};
        QByteArray bytes;            // kept bytes (raw, or a tail decoded at the end)
        QString text;                // kept text (head or cap, decoded as read)
        QString pending;             // a line not yet ended
        qint64 seen = 0;
        qint64 kept = 0;             // bytes behind `bytes` or `text`
        qint64 line = 0;             // bytes handed since the last line feed
        bool cut = false;            // bytes were dropped from the front (tail)
    };

    Proc(const ProcOptions& options, Done done);
    void readOut();
    void readErr();
    // Keeps what the bound allows of a chunk; false when it passed a cap.
    bool take(Stream& stream, const QByteArray& chunk, const std::function<void(const QString&)>& onText,
              const std::function<void(const QString&)>& onLine);
    void over(Stream& stream, const QString& failure);
    // Ends the child at once, and its group after a grace.
    void stop();
    void finish();
    static void splitLines(QString& pending, const QString& chunk, qint64 limit, const std::function<void(const QString&)>& each);
    static QString decodeTail(QByteArray bytes, bool cut, bool* utf8);

    QProcess m_process;
    QTimer m_timer;
    ProcOptions m_options;
    Done m_done;
    ProcResult m_result;
    Stream m_out;
    Stream m_err;
    bool m_finished = false;
    qint64 m_group = 0;  // the child's own process group, when it leads one
};
