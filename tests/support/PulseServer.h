#pragma once
#include "support/ScopedEnv.h"

#include <QList>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

// A private PulseAudio server for one test, so the program's real audio input
// and output have something to talk to on a machine without a sound card: a
// pipe source that is the default input (fed by this object in real time, with
// quiet between the files it is asked to play) and a null sink that is the
// default output, whose monitor this object can record. Everything lives in a
// folder of its own; nothing of the user's or the system's sound setup is used.
// PULSE_SERVER points this process's clients at it while the object lives, so
// make it before anything in the process touches Qt Multimedia, which keeps
// its audio connection for the life of the process.
class PulseServer {
public:
    static constexpr int rate = 16000;  // the source's and the recording's, mono 16-bit

    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Empty when the server runs, else why it does not.
    QString error() const { return m_error; }
    QString address() const { return m_address; }
    static QString sourceName() { return QStringLiteral("vesk_mic"); }
    static QString sinkName() { return QStringLiteral("vesk_speakers"); }
    // What `pactl` says of the server's defaults, "source sink".
    QString defaults() const;
    // The process ids of the clients reading from a source now (their recording
    // streams, as `pactl list source-outputs` lists them); this object's own
    // recording of the sink is left out.
    QList<qint64> readers() const;

    // Queues the sound of a file (any format ffmpeg reads; `from` and `seconds`
    // cut it) behind what is still to be played into the source. False, with
    // the reason, when it cannot be decoded.
    bool play(const QString& file, QString* why = nullptr, double from = 0, double seconds = 0);
    // Queues quiet, as a pause after speech.
    void quiet(double seconds);
    // Seconds of queued sound not yet written into the source.
    double pending() const;

    // Starts recording the sink's monitor; what was played before is not kept.
    bool record(QString* why = nullptr);
    // Seconds recorded so far: a mark for `sounds(since)`.
    double recorded() const;
    // Stretches of sound on the sink's monitor, in seconds from the start of the
    // recording; quiet shorter than `gap` (the pauses between words and
    // sentences) does not split a stretch.
    struct Span {
        double from = 0;
        double to = 0;
        double length() const { return to - from; }
    };
    QList<Span> sounds(double since = 0, double gap = 0.6) const;

    // A cut of a sound file, written as a 16 kHz mono WAV file at `target`.
    static bool cut(const QString& file, double from, double seconds, const QString& target, QString* why = nullptr);

private:
    void feed();
    bool pactl(const QStringList& args, QString* out, QString* why) const;
    QVector<qint16> monitor() const;

    QTemporaryDir m_dir;
    QString m_error;
    QString m_address;
    QProcess m_daemon;
    QProcess m_recorder;
    std::unique_ptr<ScopedEnv> m_env;

    mutable QMutex m_mutex;
    QVector<qint16> m_queue;  // samples still to go into the source
    qsizetype m_next = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_feeder;
    int m_fifo = -1;
};
