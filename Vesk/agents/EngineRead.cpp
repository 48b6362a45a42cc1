#include "agents/EngineRead.h"

#include "agents/EngineContract.h"
#include "agents/Vesk.h"
#include "base/Log.h"
#include "base/Proc.h"

#include <QTimer>

namespace EngineRead {

void run(const QStringList& args, Done done, const Options& options)
{
    const auto root = Vesk::root();
    if (!root) {
        // Never "bin/vesk" in the working folder: no root, no engine.
        Answer answer;
        answer.failure = QStringLiteral("no engine root");
        // Later, as an answer from a child would come, so callers see one order of events.
        QTimer::singleShot(0, [done, answer] { if (done) done(answer); });
        return;
    }
    ProcOptions proc;
    proc.env = EngineContract::environment(std::nullopt);
    proc.rawOut = true;
    proc.dropErr = !options.keepErr;
    proc.timeoutMs = options.timeoutMs;
    const bool logFailure = options.logFailure;
    Proc::start(EngineContract::executable(*root), args, proc, [args, done, logFailure](const ProcResult& r) {
        Answer answer;
        if (!r.started)
            answer.failure = QStringLiteral("failed to start: ") + r.error;
        else if (r.timedOut)
            answer.failure = QStringLiteral("timed out");
        answer.timedOut = r.started && r.timedOut;
        if (!answer.failure.isEmpty()) {
            if (logFailure) Log::line(QStringLiteral("vesk ") + args.value(0) + QLatin1Char(' ') + answer.failure);
        } else {
            answer.ran = true;  // the output is the answer; the exit status is the caller's to read
            answer.out = r.outBytes;
            answer.err = r.errUtf8 ? r.err : QString();
            answer.exitCode = r.exitCode;
        }
        if (done) done(answer);
    });
}

}  // namespace EngineRead
