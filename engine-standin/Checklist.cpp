/*
 * Plays the checklist subcommand, whose arguments it splits itself: flags up to a bare "--", then
 * the verb and its words. The verb picks an answer from the script, a list of answers being
 * stepped through by counting this verb's calls in calls.jsonl. That answer is merged into
 * call.answer before answer() is called, so the call must be recorded first.
 */
#include "Checklist.h"

#include "Call.h"
#include "Io.h"
#include "Script.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The verb of an argument list: the word after the first "--" that stands
// where a flag would (flags take a value, "--json" none).
QString verbOf(const QStringList& args, qsizetype* at = nullptr)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& word = args.at(i);
        if (word == QLatin1String("--")) {
            if (at) *at = i + 1;
            return args.value(i + 1);
        }
        if (!word.startsWith(QLatin1String("--"))) return {};
        // Skips the flag's value, so a value that is itself "--" does not end the flags.
        if (word != QLatin1String("--json")) ++i;
    }
    return {};
}

// Earlier recorded calls of this verb (this call is recorded already).
int earlierVerbCalls(const QString& root, const QString& verb)
{
    const auto text = readText(root + QStringLiteral("/calls.jsonl"));
    if (!text) return 0;
    int count = 0;
    for (const QString& line : text->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList args;
        for (const QJsonValue& v : QJsonDocument::fromJson(line.toUtf8()).object().value(QStringLiteral("args")).toArray())
            args << v.toString();
        if (args.value(0) == QLatin1String("checklist") && verbOf(args) == verb) ++count;
    }
    // Takes off the current call, so the first call gives 0, the index of the first answer.
    return std::max(0, count - 1);
}

}  // namespace

int checklist(Call& call)
{
    qsizetype at = -1;
    const QString verb = verbOf(call.args, &at);
    if (verb.isEmpty()) fail(2, QStringLiteral("vesk checklist: no verb after \"--\""));
    // `at` is the verb's index and the bare "--" sits just before it, so the loop ends ahead of
    // that. In "checklist --by x --json -- add", `at` is 5 and the last word looked at is --json
    // at 3.
    for (qsizetype i = 1; i + 1 < at; ++i) {
        if (call.args.at(i) == QLatin1String("--json")) continue;
        if (!call.options.contains(call.args.at(i))) call.options.insert(call.args.at(i), call.args.at(i + 1));
        ++i;
    }
    call.positional = call.args.mid(at);

    QJsonValue own = call.answer.value(QStringLiteral("verbs")).toObject().value(verb);
    if (own.isArray()) {
        const QJsonArray list = own.toArray();
        // With two answers, calls one, two and three use indexes 0, 1 and 1. An empty list leaves
        // the entry's own keys as they are.
        own = list.isEmpty() ? QJsonValue() : list.at(std::min<qsizetype>(earlierVerbCalls(call.root, verb), list.size() - 1));
    }
    const QJsonObject overrides = own.toObject();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) call.answer.insert(it.key(), it.value());

    if (verb == QLatin1String("show")) {
        // Unscripted, the board is empty and named after its scope.
        const QString name = option(call, "--mission").isEmpty() ? option(call, "--repo") : option(call, "--mission");
        const QJsonObject board{{"name", name}, {"items", QJsonArray()}};
        return answer(call, nullptr, QString::fromUtf8(QJsonDocument(board).toJson(QJsonDocument::Compact)));
    }
    return answer(call, nullptr);
}
