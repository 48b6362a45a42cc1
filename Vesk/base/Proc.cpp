#include "base/Proc.h"

#include <QCoreApplication>
#include <qcoro/qcorosignal.h>
#include <memory>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int s_unfinished = 0;
}

Proc::Proc(const ProcOptions& options, Done done)
    : m_options(options), m_done(std::move(done))
{
    ++s_unfinished;
    m_process.setProcessEnvironment(environmentFor(options));
    if (!options.workingDirectory.isEmpty())
        m_process.setWorkingDirectory(options.workingDirectory);
    if (options.dropErr) m_process.setStandardErrorFile(QProcess::nullDevice());
    else if (options.mergeErr) m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_out.bound = options.out;
    m_out.raw = options.rawOut;
    m_out.handed = options.onOutText || options.onOutLine;
    m_err.bound = options.err;
    m_err.handed = bool(options.onErrLine);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &Proc::readOut);
    connect(&m_process, &QProcess::readyReadStandardError, this, &Proc::readErr);
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_result.exitCode = status == QProcess::NormalExit ? code : -1;
        // On a crash QProcess reports the terminating signal as the code.
        if (status == QProcess::CrashExit) m_result.signal = code;
        finish();
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_result.started = false;
            m_result.error = m_process.errorString();
            finish();
        }
    });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_result.timedOut = true;
        m_result.error = QStringLiteral("timed out");
        m_process.kill();
    });
}

QProcessEnvironment Proc::environmentFor(const ProcOptions& options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : options.unset) env.remove(name);
    for (auto it = options.env.begin(); it != options.env.end(); ++it) env.insert(it.key(), it.value());
    return env;
}

Proc* Proc::start(const QString& program, const QStringList& args, const ProcOptions& options, Done done)
{
    auto* proc = new Proc(options, std::move(done));
    proc->m_result.started = true;
    const bool own = options.life == ProcOptions::Life::onItsOwn;
    const bool narrow = options.privateFiles;
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: system calls only.
    proc->m_process.setChildProcessModifier([own, narrow, parent] {
        if (narrow) ::umask(077);
        if (own) {
            ::setsid();
            return;
        }
        // The death signal follows the thread that forked, not the process. Every
        // thread ends when the program does, so the child ends with us whichever
        // thread started it; one started off the main thread also ends with that
        // thread, where its Proc lives and without which nothing reads it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // We ended before the line above: the child ends now rather than never.
        if (::getppid() != parent) ::_exit(127);
    });
    proc->m_process.start(program, args, QIODevice::ReadWrite);
    if (proc->m_finished)  // failed to start: already reported
        return nullptr;
    if (!options.input.isEmpty())
        proc->m_process.write(options.input);
    if (!options.keepInputOpen)
        proc->m_process.closeWriteChannel();
    if (options.timeoutMs > 0)
        proc->m_timer.start(options.timeoutMs);
    return proc;
}

QCoro::Task<ProcResult> Proc::run(QString program, QStringList args, ProcOptions options)
{
    auto result = std::make_shared<ProcResult>();
    auto finished = std::make_shared<bool>(false);
    ProcSignal signal;
    QPointer<ProcSignal> guard = &signal;
    start(program, args, options, [result, finished, guard](const ProcResult& r) {
        *result = r;
        *finished = true;
        if (guard) Q_EMIT guard->done();
    });
    if (!*finished) {
        auto waiting = qCoro(&signal, &ProcSignal::done);
        co_await waiting;
    }
    co_return *result;
}

void Proc::write(const QByteArray& bytes)
{
    // While the child is still starting, QProcess keeps what is written for it.
    if (m_process.state() != QProcess::NotRunning) m_process.write(bytes);
}

void Proc::closeInput() { m_process.closeWriteChannel(); }
void Proc::kill() { m_process.kill(); }
qint64 Proc::pid() const { return m_process.processId(); }
bool Proc::running() const { return m_process.state() != QProcess::NotRunning; }

QString Proc::sizeText(qint64 bytes)
{
    constexpr qint64 kb = 1024, mb = 1024 * 1024;
    if (bytes >= mb && bytes % mb == 0) return QString::number(bytes / mb) + QStringLiteral(" MB");
    if (bytes >= kb && bytes % kb == 0) return QString::number(bytes / kb) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

QString Proc::outputOver(qint64 bytes)
{
    return QStringLiteral("output over ") + sizeText(bytes);
}

void Proc::splitLines(QString& pending, const QString& chunk, qint64 limit, const std::function<void(const QString&)>& each)
{
    if (!each) return;
    pending += chunk;
    qsizetype nl;
    while ((nl = pending.indexOf(QLatin1Char('\n'))) >= 0) {
        QString line = pending.left(nl);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        pending.remove(0, nl + 1);
        each(line);
    }
    // Without a cap, a line that never ends goes over in pieces rather than piling up.
    while (limit > 0 && pending.size() >= limit) {
        each(pending.left(limit));
        pending.remove(0, limit);
    }
}

bool Proc::take(Stream& stream, const QByteArray& chunk, const std::function<void(const QString&)>& onText,
                const std::function<void(const QString&)>& onLine)
{
    if (m_result.over || chunk.isEmpty()) return !m_result.over;
    const qint64 before = stream.seen;
    stream.seen += chunk.size();
    if (stream.handed) {
        // The receiver holds at most a line: under a cap, a line that never
        // ends ends the child instead.
        const qsizetype feed = chunk.lastIndexOf('\n');
        stream.line = feed >= 0 ? chunk.size() - feed - 1 : stream.line + chunk.size();
        if (stream.bound.keep == ProcBound::Keep::cap && stream.line > stream.bound.bytes) return false;
        const QString text = stream.decoder.decode(chunk);
        if (onText && !text.isEmpty()) onText(text);
        splitLines(stream.pending, text, stream.bound.bytes, onLine);
        return true;
    }
    const qint64 bound = stream.bound.bytes;
    auto keep = [&stream](const QByteArray& bytes) {
        if (stream.raw) stream.bytes += bytes;
        else stream.text += stream.decoder.decode(bytes);
        stream.kept += bytes.size();
    };
    switch (stream.bound.keep) {
    case ProcBound::Keep::head:
        if (before < bound) keep(chunk.left(bound - before));
        break;
    case ProcBound::Keep::cap:
        if (stream.seen > bound) return false;
        keep(chunk);
        break;
    case ProcBound::Keep::tail:
        // Decoded at the end, from a whole character on.
        if (chunk.size() >= bound) {
            stream.bytes = chunk.right(bound);
        } else {
            const qsizetype drop = stream.bytes.size() + chunk.size() - bound;
            if (drop > 0) stream.bytes.remove(0, drop);
            stream.bytes += chunk;
        }
        stream.cut = stream.cut || stream.seen > stream.bytes.size();
        stream.kept = stream.bytes.size();
        break;
    }
    return true;
}

void Proc::over(Stream& stream, const QString& failure)
{
    m_result.over = true;
    m_result.error = failure;
    stream.bytes = QByteArray();
    stream.text = QString();
    stream.kept = 0;
    m_process.kill();
}

void Proc::readOut()
{
    if (!take(m_out, m_process.readAllStandardOutput(), m_options.onOutText, m_options.onOutLine) && !m_result.over)
        over(m_out, m_out.handed ? QStringLiteral("output line over ") + sizeText(m_out.bound.bytes) : outputOver(m_out.bound.bytes));
}

void Proc::readErr()
{
    // Merged into the output, it has nothing of its own to read (and Qt warns of asking).
    if (m_process.processChannelMode() == QProcess::MergedChannels) return;
    if (!take(m_err, m_process.readAllStandardError(), {}, m_options.onErrLine) && !m_result.over)
        over(m_err, (m_err.handed ? QStringLiteral("error line over ") : QStringLiteral("standard error over ")) + sizeText(m_err.bound.bytes));
}

QString Proc::decodeTail(QByteArray bytes, bool cut, bool* utf8)
{
    // A tail cut inside a character starts with its continuation bytes.
    if (cut) {
        qsizetype skip = 0;
        while (skip < 3 && skip < bytes.size() && (quint8(bytes.at(skip)) & 0xC0) == 0x80) ++skip;
        bytes.remove(0, skip);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    *utf8 = !decoder.hasError();
    return text;
}

int Proc::unfinished()
{
    return s_unfinished;
}

void Proc::finish()
{
    if (m_finished) return;
    m_finished = true;
    --s_unfinished;
    m_timer.stop();
    if (m_result.started) {
        readOut();
        readErr();
        if (m_options.onOutLine && !m_out.pending.isEmpty()) m_options.onOutLine(std::exchange(m_out.pending, {}));
        if (m_options.onErrLine && !m_err.pending.isEmpty()) m_options.onErrLine(std::exchange(m_err.pending, {}));
        bool outUtf8 = !m_out.decoder.hasError();
        bool errUtf8 = !m_err.decoder.hasError();
        if (m_out.raw) m_result.outBytes = std::exchange(m_out.bytes, {});
        else if (m_out.bound.keep == ProcBound::Keep::tail && !m_out.handed) m_result.out = decodeTail(std::exchange(m_out.bytes, {}), m_out.cut, &outUtf8);
        else m_result.out = std::exchange(m_out.text, {});
        if (m_err.bound.keep == ProcBound::Keep::tail && !m_err.handed) m_result.err = decodeTail(std::exchange(m_err.bytes, {}), m_err.cut, &errUtf8);
        else m_result.err = std::exchange(m_err.text, {});
        m_result.outUtf8 = outUtf8;
        m_result.errUtf8 = errUtf8;
        m_result.outSeen = m_out.seen;
        m_result.errSeen = m_err.seen;
    }
    if (m_done) m_done(m_result);
    deleteLater();
}
