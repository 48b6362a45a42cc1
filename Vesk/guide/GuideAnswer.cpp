/*
 * Turns an agent's free text into a GuideAnswer by cutting out the outermost braces and reading
 * what lies between as JSON. A `steps` array made of objects decides the answer; otherwise a lone
 * `say` becomes either one step or, with `done` set, the closing text. A `done`, `target`, `do` or
 * `after` of the wrong type counts as absent and does not fail the parse.
 */
#include "guide/GuideAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// JSON holds numbers as doubles: a whole number only.
std::optional<int> integer(const QJsonValue& v)
{
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // 3.0 goes on to give 3, while 3.5 gives nothing.
    if (d != double(qint64(d)) || d < -2147483648.0 || d > 2147483647.0) return std::nullopt;
    return int(d);
}

}  // namespace

std::optional<GuideAnswer> GuideAnswer::parse(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    // Text such as "} {" has its last closing brace before the first opening one, so the order is
    // checked too.
    if (open < 0 || close < 0 || close <= open) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();

    GuideAnswer answer;
    answer.done = o.value(QStringLiteral("done")).isBool() && o.value(QStringLiteral("done")).toBool();
    const QJsonValue steps = o.value(QStringLiteral("steps"));
    if (steps.isArray()) {
        // An array with anything but objects is no list of steps.
        bool objects = true;
        for (const QJsonValue& v : steps.toArray()) objects = objects && v.isObject();
        // An empty array passes as well: the answer then has no steps, and `say` is not looked at.
        if (objects) {
            for (const QJsonValue& v : steps.toArray()) {
                const QJsonObject s = v.toObject();
                if (!s.value(QStringLiteral("say")).isString()) continue;
                // Entries without a string `say` were skipped above, so they use up none of the
                // nine places.
                if (answer.steps.size() == mostSteps) break;
                const QJsonValue kind = s.value(QStringLiteral("do"));
                answer.steps << Step{s.value(QStringLiteral("say")).toString(), integer(s.value(QStringLiteral("target"))),
                                     kind.isString() ? std::optional<QString>(kind.toString()) : std::nullopt};
            }
            const QJsonValue after = o.value(QStringLiteral("after"));
            answer.after = after.isString() ? after.toString() : QString();
            return answer;
        }
    }
    const QJsonValue say = o.value(QStringLiteral("say"));
    if (!say.isString()) return std::nullopt;
    if (answer.done) {
        answer.after = say.toString();
        return answer;
    }
    answer.steps << Step{say.toString(), integer(o.value(QStringLiteral("target"))), std::nullopt};
    return answer;
}
