/*
 * Runs a child program several times in turn, each run blocking until it ends, and reduces the
 * times, taken here or printed by the child, to a median in milliseconds.
 */
#include "ratios/Timing.h"

#include "ratios/Children.h"

#include <QProcess>

#include <algorithm>

namespace RatioTiming {

using RatioParts::monotonicNs;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The middle of an odd count, the upper middle of an even one; `values` must not be empty.
    return values[values.size() / 2];
}

QByteArray runToEnd(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    // Fifteen minutes at most; a non-zero exit code still passes.
    if (!p.waitForFinished(900000) || p.exitStatus() != QProcess::NormalExit)
        qFatal("%s %s did not end", qPrintable(program), qPrintable(args.join(' ')));
    return p.readAllStandardOutput();
}

double valueAfter(const QByteArray& out, const char* key)
{
    const qsizetype at = out.indexOf(QByteArray(key) + ' ');
    if (at < 0) qFatal("no %s in: %s", key, out.constData());
    // With "open-ms 12.5", the key's 7 characters and the space are skipped, leaving 12.5; text
    // that is no number gives 0.
    return out.mid(at + qstrlen(key) + 1).split('\n').first().toDouble();
}

double startMs(const QString& program, const QStringList& args, QProcessEnvironment env)
{
    std::vector<double> times;
    env.insert("VESK_TIME_STARTUP", "1");
    for (int i = 0; i < 5; ++i) {
        const qint64 t0 = monotonicNs();
        const QByteArray out = runToEnd(program, args, env);
        // The child prints an absolute time in nanoseconds, which must come from the same clock as
        // `t0`; its shutdown is not counted.
        times.push_back((valueAfter(out, "startup-done") - double(t0)) / 1e6);
    }
    return median(times);
}

double wallMs(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const qint64 t0 = monotonicNs();
        runToEnd(program, args, env);
        times.push_back(double(monotonicNs() - t0) / 1e6);
    }
    return median(times);
}

double openMs(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) times.push_back(valueAfter(runToEnd(program, args, env), "open-ms"));
    return median(times);
}

}  // namespace RatioTiming
