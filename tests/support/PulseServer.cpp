/*
 * Runs a PulseAudio daemon in a temporary folder and stands in for both ends of a sound card. On
 * the input side, files are decoded into a sample queue, which a thread writes to the daemon's
 * pipe source in real time. On the output side, parec records the null sink's monitor to a file,
 * which is then searched for stretches of sound. The queue and its read index are shared with the
 * thread and guarded by the mutex. The constructor stops at the first failure and leaves the
 * reason in the error text, so check that before anything else.
 */
#include "PulseServer.h"

#include "base/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int startLimitMs = 20000;
// 16000 / 50 gives 320 samples, or 640 bytes, a slice.
constexpr int feedFrames = PulseServer::rate / 50;  // 20 ms at a time, as a sound card would

// The last lines of a log, for a reason.
QString tail(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(no log)");
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four lines at most; the max keeps the start at 0 when the log is shorter than that.
    return lines.mid(std::max<qsizetype>(0, lines.size() - 4)).join(QStringLiteral(" / "));
}

// Decodes (a cut of) a sound file into 16 kHz mono 16-bit samples with ffmpeg.
std::optional<QByteArray> decode(const QString& file, double from, double seconds, QString* why)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin")};
    // Placed before -i, both options apply to the input. A value of 0 leaves the option out, so 0
    // and 0 decode the whole file.
    if (from > 0) args << QStringLiteral("-ss") << QString::number(from, 'f', 3);
    if (seconds > 0) args << QStringLiteral("-t") << QString::number(seconds, 'f', 3);
    args << QStringLiteral("-i") << file << QStringLiteral("-f") << QStringLiteral("s16le") << QStringLiteral("-ac")
         << QStringLiteral("1") << QStringLiteral("-ar") << QString::number(PulseServer::rate) << QStringLiteral("-");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // The wait also fails when ffmpeg cannot be started, which is why the reason ends with the
    // process's own error string.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        if (why) *why = QStringLiteral("ffmpeg could not read ") + file + QStringLiteral(": ")
                        + QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed() + ffmpeg.errorString();
        return std::nullopt;
    }
    return ffmpeg.readAllStandardOutput();
}

}  // namespace

PulseServer::PulseServer()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
        m_error = QStringLiteral("pulseaudio or pulseaudio-utils is not installed (scripts/setup installs them)");
        return;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the audio server");
        return;
    }
    const QString dir = m_dir.path();
    m_address = QStringLiteral("unix:") + dir + QStringLiteral("/native");
    // Only what the tests need: our socket, the pipe as the microphone, a null sink as the speakers.
    const QString script = dir + QStringLiteral("/server.pa");
    // The first arg() call fills %1 to %3 in one go and leaves %4 for the rate. The sources and
    // sinks must exist before the last two lines name them as defaults.
    Files::writeAtomic(script, QStringLiteral(
        "load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n"
        "load-module module-pipe-source source_name=%2 file=%1/mic.fifo format=s16le rate=%4 channels=1\n"
        "load-module module-null-sink sink_name=%3 rate=%4 channels=1\n"
        "set-default-source %2\n"
        "set-default-sink %3\n").arg(dir, sourceName(), sinkName()).arg(rate).toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these the daemon has no way to the user's display or session bus, nor to another
    // sound server. The folders set below keep its configuration and state inside the temporary
    // folder.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir + QStringLiteral("/state"));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    const QString log = dir + QStringLiteral("/server.log");
    // -n skips the default startup script so that only ours is loaded, and an idle time of -1
    // keeps the daemon running while no client is connected.
    m_daemon.start(program, {QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"), QStringLiteral("-F"), script,
                             QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                             QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                             QStringLiteral("--log-level=info"), QStringLiteral("--log-target=file:") + log});
    if (!m_daemon.waitForStarted(startLimitMs)) {
        m_error = QStringLiteral("pulseaudio did not start: ") + m_daemon.errorString();
        return;
    }
    // Also true once the daemon has died, so a failed start ends the wait at once rather than
    // after 20 seconds. The state is therefore checked again after the wait.
    auto up = [&] {
        QFile f(log);
        return m_daemon.state() == QProcess::NotRunning
               || (f.open(QIODevice::ReadOnly) && f.readAll().contains("Daemon startup complete"));
    };
    if (!QTest::qWaitFor(up, startLimitMs) || m_daemon.state() == QProcess::NotRunning) {
        m_error = QStringLiteral("pulseaudio did not come up: ") + tail(log);
        return;
    }
    // The server holds the pipe open for reading, so this does not wait.
    m_fifo = ::open(QFile::encodeName(dir + QStringLiteral("/mic.fifo")).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // With O_NONBLOCK, opening a pipe for writing fails when nobody has it open for reading, so
    // this must come after the daemon has loaded its modules.
    if (m_fifo < 0) {
        m_error = QStringLiteral("the audio server's pipe source did not open: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    // Set only now, so a server that failed to come up leaves the variable as it was. The thread
    // starts last because it writes to the pipe opened above.
    m_env = std::make_unique<ScopedEnv>("PULSE_SERVER", m_address.toUtf8());
    m_feeder = std::thread([this] { feed(); });
}

// The order matters: the recorder ends while its server still runs, the thread is joined before
// the pipe it writes to is closed, and the daemon goes last. Each step copes with a constructor
// that returned early. PULSE_SERVER is put back after all this, when the members are destroyed.
PulseServer::~PulseServer()
{
    if (m_recorder.state() != QProcess::NotRunning) {
        m_recorder.terminate();
        if (!m_recorder.waitForFinished(5000)) m_recorder.kill();
        m_recorder.waitForFinished();
    }
    m_stop = true;
    if (m_feeder.joinable()) m_feeder.join();
    if (m_fifo >= 0) ::close(m_fifo);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000)) m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

// The microphone's side: a slice of sound every 20 ms, from the queue or quiet,
// paced by the clock so the server hears it as fast as it would be spoken.
void PulseServer::feed()
{
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    qint64 written = 0;
    QVector<qint16> slice(feedFrames);
    while (!m_stop) {
        {
            // Held only while the slice is filled, so play() and quiet() never wait for the pipe.
            // With 500 samples queued, the first slice takes 320 and the second 180 plus 140
            // zeros.
            QMutexLocker lock(&m_mutex);
            for (int i = 0; i < feedFrames; ++i)
                slice[i] = m_next < m_queue.size() ? m_queue.at(m_next++) : qint16(0);
            // Dropping the used samples and the index together keeps the index within the queue
            // and pending() at 0.
            if (m_next >= m_queue.size()) {
                m_queue.clear();
                m_next = 0;
            }
        }
        const char* p = reinterpret_cast<const char*>(slice.constData());
        qsizetype left = slice.size() * qsizetype(sizeof(qint16));
        // The server reads the pipe only while someone records: until then the
        // writes wait (a little at a time, so stopping never hangs).
        while (left > 0 && !m_stop) {
            // A write may take only part of the slice; the pointer and the count then move on by
            // what was taken.
            const ssize_t n = ::write(m_fifo, p, size_t(left));
            if (n < 0 && errno == EINTR) continue;
            // The pipe is full. Waiting at most 50 ms at a time lets the loop notice the stop flag
            // soon.
            if (n < 0 && errno == EAGAIN) {
                pollfd out{m_fifo, POLLOUT, 0};
                ::poll(&out, 1, 50);
                continue;
            }
            if (n <= 0) return;  // the server is gone
            p += n;
            left -= n;
        }
        written += feedFrames;
        // Time spent waiting for a reader is not made up for with a burst.
        const auto due = start + std::chrono::microseconds(written * 1000000 / rate);
        // After 50 slices, 16000 samples are written and the next is due 1 s after the start. When
        // the clock is over 100 ms past that, the start moves forward so that the due time becomes
        // now, and pacing goes on from there.
        if (Clock::now() - due > std::chrono::milliseconds(100)) {
            start = Clock::now() - std::chrono::microseconds(written * 1000000 / rate);
            continue;
        }
        std::this_thread::sleep_until(due);
    }
}

bool PulseServer::play(const QString& file, QString* why, double from, double seconds)
{
    // Decoding can take a while, so it is done before the lock is taken and the feeder keeps
    // running meanwhile.
    const auto bytes = decode(file, from, seconds, why);
    if (!bytes) return false;
    QVector<qint16> samples(bytes->size() / 2);
    std::memcpy(samples.data(), bytes->constData(), size_t(samples.size()) * sizeof(qint16));
    QMutexLocker lock(&m_mutex);
    m_queue += samples;
    return true;
}

void PulseServer::quiet(double seconds)
{
    QMutexLocker lock(&m_mutex);
    // Half a second is 8000 zeros, queued in order with the sounds around it.
    m_queue += QVector<qint16>(qsizetype(seconds * rate), qint16(0));
}

double PulseServer::pending() const
{
    QMutexLocker lock(&m_mutex);
    // Counts what the feeder has not taken yet: 48000 samples with the index at 16000 give 2
    // seconds. Sound already in the pipe is not included.
    return double(m_queue.size() - m_next) / rate;
}

bool PulseServer::record(QString* why)
{
    // A second call while recording changes nothing, so earlier marks stay good. After the
    // recorder has ended, a new start empties the file and time begins at 0 again.
    if (m_recorder.state() != QProcess::NotRunning) return true;
    m_recorder.setStandardOutputFile(m_dir.path() + QStringLiteral("/monitor.raw"));
    m_recorder.setStandardErrorFile(m_dir.path() + QStringLiteral("/parec.log"));
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--server=") + m_address, QStringLiteral("--device=") + sinkName() + QStringLiteral(".monitor"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=") + QString::number(rate),
                      QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    if (!m_recorder.waitForStarted(startLimitMs)) {
        if (why) *why = QStringLiteral("parec did not start: ") + m_recorder.errorString();
        return false;
    }
    // Recording has begun once the first quiet arrives.
    if (!QTest::qWaitFor([&] { return recorded() > 0 || m_recorder.state() == QProcess::NotRunning; }, startLimitMs)
        || m_recorder.state() == QProcess::NotRunning) {
        if (why) *why = QStringLiteral("parec records nothing: ") + tail(m_dir.path() + QStringLiteral("/parec.log"));
        return false;
    }
    return true;
}

double PulseServer::recorded() const
{
    // Taken from the file's size, so it can be asked while parec is writing: 64000 bytes are 32000
    // samples, or 2 seconds.
    return double(QFileInfo(m_dir.path() + QStringLiteral("/monitor.raw")).size() / 2) / rate;
}

QVector<qint16> PulseServer::monitor() const
{
    QFile f(m_dir.path() + QStringLiteral("/monitor.raw"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    // Rounding down leaves out a last sample of which only one byte has been written.
    QVector<qint16> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * sizeof(qint16));
    return samples;
}

QList<PulseServer::Span> PulseServer::sounds(double since, double gap) const
{
    const QVector<qint16> samples = monitor();
    const int window = rate / 50;
    QList<Span> spans;
    // Steps through windows of 20 ms (320 samples). A last window that is not full is left out,
    // and a mark past the end gives an empty list.
    for (qsizetype at = qsizetype(since * rate); at + window <= samples.size(); at += window) {
        double sum = 0;
        for (int i = 0; i < window; ++i) sum += double(samples[at + i]) * samples[at + i];
        // Above -40 dB of full scale is sound; the null sink's quiet is exact zeros.
        if (std::sqrt(sum / window) / 32768.0 < 0.01) continue;
        // Times count from the start of the recording, not from `since`. With a gap of 0.6, sound
        // ending at 1.5 s and starting again at 1.9 s is one span; starting at 2.2 s it would be
        // two.
        const double from = double(at) / rate;
        const double to = double(at + window) / rate;
        if (!spans.isEmpty() && from - spans.last().to < gap) spans.last().to = to;
        else spans << Span{from, to};
    }
    return spans;
}

QString PulseServer::defaults() const
{
    QString out, why;
    // On failure the reason is returned in place of the names, so a failed comparison shows it.
    if (!pactl({QStringLiteral("info")}, &out, &why)) return why;
    QString source, sink;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Default Source: "))) source = line.mid(16).trimmed();
        if (line.startsWith(QLatin1String("Default Sink: "))) sink = line.mid(14).trimmed();
    }
    return source + QLatin1Char(' ') + sink;
}

QList<qint64> PulseServer::readers() const
{
    QString out;
    // A failed call looks the same as no readers: both give an empty list.
    if (!pactl({QStringLiteral("list"), QStringLiteral("source-outputs")}, &out, nullptr)) return {};
    QList<qint64> ids;
    const QLatin1String key("application.process.id = \"");
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(key);
        if (at < 0) continue;
        // Takes the text up to the closing quote, so "4242" gives 4242. Text that is not a number
        // gives 0 and is dropped below. A client with two streams appears twice.
        const qint64 id = line.mid(at + key.size()).section(QLatin1Char('"'), 0, 0).toLongLong();
        if (id > 0 && id != m_recorder.processId()) ids << id;
    }
    return ids;
}

bool PulseServer::pactl(const QStringList& args, QString* out, QString* why) const
{
    QProcess p;
    // The address is passed outright, so the call does not depend on PULSE_SERVER.
    p.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + m_address} + args);
    if (!p.waitForFinished(startLimitMs) || p.exitCode() != 0) {
        if (why) *why = QStringLiteral("pactl failed: ") + QString::fromUtf8(p.readAllStandardError()).trimmed();
        return false;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

bool PulseServer::cut(const QString& file, double from, double seconds, const QString& target, QString* why)
{
    const auto bytes = decode(file, from, seconds, why);
    if (!bytes) return false;
    // A plain 16-bit mono WAV header in front of the samples.
    QByteArray wav;
    // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order.
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](quint16 v) { wav.append(char(v & 0xff)); wav.append(char(v >> 8)); };
    wav += "RIFF";
    // The size leaves out the first 8 bytes of the 44-byte header. One second of sound is 32000
    // bytes, so this field is 32036 and the file 32044 bytes.
    u32(quint32(36 + bytes->size()));
    wav += "WAVEfmt ";
    // The format block is 16 bytes: PCM, one channel, the sample rate, bytes per second, bytes per
    // frame and bits per sample. Changing the sample format in decode() means changing these too.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(quint32(bytes->size()));
    wav += *bytes;
    if (!Files::writeAtomic(target, wav)) {
        if (why) *why = QStringLiteral("could not write ") + target;
        return false;
    }
    return true;
}
