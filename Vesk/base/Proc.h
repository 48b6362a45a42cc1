#pragma once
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
    QString error;            // why it did not start or did not finish
    bool ok() const { return started && !timedOut && exitCode == 0; }
};

struct ProcOptions {
    QMap<QString, QString> env;         // set (or replace) these variables
    QStringList unset;                  // remove these variables
    QByteArray input;                   // written to standard input, which is then closed
    bool keepInputOpen = false;         // for line protocols: write() later
    QString workingDirectory;
    int timeoutMs = 0;                  // 0: no limit
    bool rawOut = false;                // keep standard output as bytes (outBytes) for a decoder of its own
    bool dropErr = false;               // standard error to the null device
    std::function<void(const QString& line)> onOutLine;  // each complete stdout line
    // Standard output as it arrives, decoded but not cut into lines, for a
    // protocol that must see line ends exactly (a carriage return, a last line
    // that never ended).
    std::function<void(const QString& text)> onOutText;
    std::function<void(const QString& line)> onErrLine;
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

    // The environment a child gets: this process's plus the options'.
    static QProcessEnvironment environmentFor(const ProcOptions& options);

private:
    Proc(const ProcOptions& options, Done done);
    void readOut();
    void readErr();
    void finish();
    static void splitLines(QString& pending, const QString& chunk, const std::function<void(const QString&)>& each);

    QProcess m_process;
    QTimer m_timer;
    ProcOptions m_options;
    Done m_done;
    ProcResult m_result;
    QStringDecoder m_outDecoder{QStringDecoder::Utf8};
    QStringDecoder m_errDecoder{QStringDecoder::Utf8};
    QString m_outPending;
    QString m_errPending;
    bool m_finished = false;
};
