#include "agents/EngineRead.h"

#include "agents/EngineContract.h"
#include "agents/Vesk.h"
#include "base/JsonFast.h"
#include "base/Log.h"

#include <QTimer>
#include <string_view>

namespace EngineRead {
namespace {

// Far below the parser's own limit, so hostile input never runs out of stack.
constexpr int kDeepest = 512;

// Our words for what the parser found.
QString reason(simdjson::error_code error)
{
    switch (error) {
    case simdjson::EMPTY: return QStringLiteral("no answer");
    case simdjson::UTF8_ERROR: return QStringLiteral("not UTF-8");
    case simdjson::UNCLOSED_STRING: return QStringLiteral("unterminated string");
    case simdjson::UNESCAPED_CHARS: return QStringLiteral("control character in string");
    case simdjson::STRING_ERROR: return QStringLiteral("illegal string");
    case simdjson::NUMBER_ERROR: return QStringLiteral("illegal number");
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
    case simdjson::INCORRECT_TYPE: return QStringLiteral("illegal value");
    case simdjson::TAPE_ERROR: return QStringLiteral("improper structure");
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT: return QStringLiteral("unterminated object or array");
    case simdjson::DEPTH_ERROR: return QStringLiteral("too deeply nested");
    case simdjson::TRAILING_CONTENT: return QStringLiteral("garbage at the end of the document");
    default: return QString::fromUtf8(simdjson::error_message(error));
    }
}

// Reads a value whole, as the decoders read it (a lone half of a surrogate pair
// passes), and answers what stopped it; a scalar that does not read sets `bad` to
// where it starts, as reading it has moved past it.
simdjson::error_code walk(JsonFast::Value& value, int depth, const char*& bad)
{
    using Type = simdjson::ondemand::json_type;
    Type type;
    if (const auto error = value.type().get(type)) return error;
    switch (type) {
    case Type::object: {
        if (depth >= kDeepest) return simdjson::DEPTH_ERROR;
        JsonFast::Object object;
        if (const auto error = value.get_object().get(object)) return error;
        for (auto member : object) {
            JsonFast::Field field;
            if (const auto error = std::move(member).get(field)) return error;
            if (!JsonFast::key(field)) return simdjson::STRING_ERROR;
            JsonFast::Value inner = field.value();
            if (const auto error = walk(inner, depth + 1, bad)) return error;
        }
        return simdjson::SUCCESS;
    }
    case Type::array: {
        if (depth >= kDeepest) return simdjson::DEPTH_ERROR;
        JsonFast::Array array;
        if (const auto error = value.get_array().get(array)) return error;
        for (auto item : array) {
            JsonFast::Value inner;
            if (const auto error = std::move(item).get(inner)) return error;
            if (const auto error = walk(inner, depth + 1, bad)) return error;
        }
        return simdjson::SUCCESS;
    }
    default: break;
    }
    const char* start = value.raw_json_token().data();
    simdjson::error_code error = simdjson::INCORRECT_TYPE;
    switch (type) {
    case Type::string: error = JsonFast::text(value) ? simdjson::SUCCESS : simdjson::STRING_ERROR; break;
    case Type::number: error = JsonFast::number(value) ? simdjson::SUCCESS : simdjson::NUMBER_ERROR; break;
    case Type::boolean: error = JsonFast::truth(value) ? simdjson::SUCCESS : simdjson::T_ATOM_ERROR; break;
    case Type::null: error = JsonFast::null(value) ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR; break;
    default: break;
    }
    if (error) bad = start;
    return error;
}

// A document that is one scalar, read strictly.
simdjson::error_code scalar(simdjson::ondemand::document& doc, simdjson::ondemand::json_type type)
{
    using Type = simdjson::ondemand::json_type;
    switch (type) {
    case Type::string: {
        std::string_view text;
        return doc.get_string().get(text);
    }
    case Type::number: {
        simdjson::ondemand::number number;
        return doc.get_number().get(number);
    }
    case Type::boolean: {
        bool truth = false;
        return doc.get_bool().get(truth);
    }
    default: {
        bool null = false;
        const auto error = doc.is_null().get(null);
        return error ? error : null ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
}

QString logPrefix(const QStringList& args)
{
    return QStringLiteral("vesk ") + args.value(0);
}

}  // namespace

QString notJson(const QByteArray& bytes)
{
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    if (const auto error = parser.iterate(padded).get(doc)) return reason(error);
    simdjson::ondemand::json_type type;
    simdjson::error_code error = doc.type().get(type);
    const bool object = type == simdjson::ondemand::json_type::object;
    const char* bad = nullptr;
    if (!error && (object || type == simdjson::ondemand::json_type::array)) {
        JsonFast::Value value;
        error = doc.get_value().get(value);
        if (!error) error = walk(value, 0, bad);
        // An answer cut short fails in its last value; what happened is that it stops.
        if (error && error != simdjson::DEPTH_ERROR && !bytes.trimmed().endsWith(object ? '}' : ']'))
            return (object ? QStringLiteral("unterminated object") : QStringLiteral("unterminated array"))
                   + QStringLiteral(" at offset ") + QString::number(bytes.size());
    } else if (!error) {
        error = scalar(doc, type);
    }
    // Where the parser stopped; past the end once the whole document is read.
    const char* at = nullptr;
    const simdjson::error_code where = doc.current_location().get(at);
    if (!error && where != simdjson::OUT_OF_BOUNDS) error = simdjson::TRAILING_CONTENT;
    if (!error) return {};
    if (bad) at = bad;
    else if (where) return reason(error);
    return reason(error) + QStringLiteral(" at offset ") + QString::number(at - padded.data());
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
