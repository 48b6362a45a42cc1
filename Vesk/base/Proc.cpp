#include "base/Proc.h"

#include <QCoreApplication>
#include <qcoro/qcorosignal.h>
#include <memory>

Proc::Proc(const ProcOptions& options, Done done)
    : m_options(options), m_done(std::move(done))
{
    m_process.setProcessEnvironment(environmentFor(options));
    if (!options.workingDirectory.isEmpty())
        m_process.setWorkingDirectory(options.workingDirectory);
    if (options.dropErr) m_process.setStandardErrorFile(QProcess::nullDevice());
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

void Proc::splitLines(QString& pending, const QString& chunk, const std::function<void(const QString&)>& each)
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
}

void Proc::readOut()
{
    if (m_options.rawOut) {
        m_result.outBytes += m_process.readAllStandardOutput();
        return;
    }
    const QString chunk = m_outDecoder.decode(m_process.readAllStandardOutput());
    m_result.out += chunk;
    if (m_options.onOutText && !chunk.isEmpty()) m_options.onOutText(chunk);
    splitLines(m_outPending, chunk, m_options.onOutLine);
}

void Proc::readErr()
{
    const QString chunk = m_errDecoder.decode(m_process.readAllStandardError());
    m_result.err += chunk;
    splitLines(m_errPending, chunk, m_options.onErrLine);
}

void Proc::finish()
{
    if (m_finished) return;
    m_finished = true;
    m_timer.stop();
    if (m_result.started) {
        readOut();
        readErr();
        if (m_options.onOutLine && !m_outPending.isEmpty()) m_options.onOutLine(std::exchange(m_outPending, {}));
        if (m_options.onErrLine && !m_errPending.isEmpty()) m_options.onErrLine(std::exchange(m_errPending, {}));
        m_result.outUtf8 = !m_outDecoder.hasError();
        m_result.errUtf8 = !m_errDecoder.hasError();
    }
    if (m_done) m_done(m_result);
    deleteLater();
}
