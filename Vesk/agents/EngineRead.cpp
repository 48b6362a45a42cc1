#include "agents/EngineRead.h"

#include "agents/EngineContract.h"
#include "agents/Vesk.h"
#include "base/Log.h"

#include <QTimer>
#include <cctype>
#include <cstring>

namespace EngineRead {
namespace {

// A strict syntax pass over one JSON text, deep enough for any answer of the
// engine but never deep enough to run out of stack on hostile input.
class Syntax {
public:
    explicit Syntax(const QByteArray& bytes) : m_begin(bytes.constData()), m_p(m_begin), m_end(m_begin + bytes.size()) {}

    QString fault()
    {
        space();
        if (m_p == m_end) return QStringLiteral("no answer");
        if (!value(0)) return m_fault;
        space();
        if (m_p != m_end) return at(QStringLiteral("garbage at the end of the document"));
        return {};
    }

private:
    static constexpr int maxDepth = 512;

    bool fail(const QString& what)
    {
        m_fault = at(what);
        return false;
    }
    QString at(const QString& what) const { return what + QStringLiteral(" at offset ") + QString::number(m_p - m_begin); }

    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) ++m_p;
    }
    bool value(int depth)
    {
        if (m_p == m_end) return fail(QStringLiteral("unexpected end"));
        switch (*m_p) {
        case '{': return container(depth, '}', true);
        case '[': return container(depth, ']', false);
        case '"': return string();
        case 't': return word("true");
        case 'f': return word("false");
        case 'n': return word("null");
        default: return number();
        }
    }
    bool container(int depth, char close, bool object)
    {
        if (depth >= maxDepth) return fail(QStringLiteral("too deeply nested"));
        ++m_p;
        space();
        if (m_p < m_end && *m_p == close) {
            ++m_p;
            return true;
        }
        for (;;) {
            if (object) {
                if (m_p == m_end || *m_p != '"') return fail(QStringLiteral("missing name"));
                if (!string()) return false;
                space();
                if (m_p == m_end || *m_p != ':') return fail(QStringLiteral("missing name separator"));
                ++m_p;
                space();
            }
            if (!value(depth + 1)) return false;
            space();
            if (m_p == m_end) return fail(object ? QStringLiteral("unterminated object") : QStringLiteral("unterminated array"));
            if (*m_p == close) {
                ++m_p;
                return true;
            }
            if (*m_p != ',') return fail(QStringLiteral("missing value separator"));
            ++m_p;
            space();
        }
    }
    bool string()
    {
        ++m_p;  // the opening quote
        while (m_p < m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20) return fail(QStringLiteral("control character in string"));
            if (c == '\\') {
                if (++m_p == m_end) break;
                if (*m_p == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (++m_p == m_end) return fail(QStringLiteral("unterminated string"));
                        if (!std::isxdigit(static_cast<unsigned char>(*m_p))) return fail(QStringLiteral("illegal escape sequence"));
                    }
                } else if (!std::strchr("\"\\/bfnrt", *m_p) || *m_p == '\0') {
                    return fail(QStringLiteral("illegal escape sequence"));
                }
            }
            ++m_p;
        }
        return fail(QStringLiteral("unterminated string"));
    }
    bool word(const char* w)
    {
        const qsizetype n = qsizetype(std::strlen(w));
        if (m_end - m_p < n || std::memcmp(m_p, w, size_t(n)) != 0) return fail(QStringLiteral("illegal value"));
        m_p += n;
        return true;
    }
    bool digits()
    {
        const char* start = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
        return m_p != start;
    }
    bool number()
    {
        if (m_p < m_end && *m_p == '-') ++m_p;
        if (m_p < m_end && *m_p == '0') ++m_p;
        else if (!digits()) return fail(QStringLiteral("illegal value"));
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits()) return fail(QStringLiteral("illegal number"));
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            if (!digits()) return fail(QStringLiteral("illegal number"));
        }
        return true;
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    QString m_fault;
};

QString logPrefix(const QStringList& args)
{
    return QStringLiteral("vesk ") + args.value(0);
}

}  // namespace

QString notJson(const QByteArray& bytes)
{
    if (!QByteArrayView(bytes).isValidUtf8()) return QStringLiteral("not UTF-8");
    return Syntax(bytes).fault();
}

bool checkJson(const QStringList& args, const QByteArray& out)
{
    const QString fault = notJson(out);
    if (fault.isEmpty()) return true;
    logNotJson(args, fault);
    return false;
}

void logNotJson(const QStringList& args, const QString& reason)
{
    Log::line(logPrefix(args) + QStringLiteral(": answer not JSON: ") + reason);
}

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
    proc.out = {options.outCap, ProcBound::Keep::cap};
    const bool logFailure = options.logFailure;
    const bool json = options.json;
    Proc::start(EngineContract::executable(*root), args, proc, [args, done, logFailure, json](const ProcResult& r) {
        Answer answer;
        if (!r.started)
            answer.failure = QStringLiteral("failed to start: ") + r.error;
        else if (r.over)
            answer.failure = r.error;
        else if (r.timedOut)
            answer.failure = QStringLiteral("timed out");
        answer.timedOut = r.started && r.timedOut && !r.over;
        answer.over = r.started && r.over;
        if (!answer.failure.isEmpty()) {
            // An engine past the cap is logged whoever asked: its caller only sees no answer.
            if (answer.over) Log::line(logPrefix(args) + QStringLiteral(": ") + answer.failure);
            else if (logFailure) Log::line(logPrefix(args) + QLatin1Char(' ') + answer.failure);
        } else {
            answer.ran = true;  // the output is the answer; the exit status is the caller's to read
            answer.out = r.outBytes;
            answer.err = r.errUtf8 ? r.err : QString();
            answer.exitCode = r.exitCode;
            if (json && answer.exitCode == 0) checkJson(args, answer.out);
        }
        if (done) done(answer);
    });
}

}  // namespace EngineRead
