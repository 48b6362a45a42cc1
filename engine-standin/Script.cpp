#include "Script.h"

#include "Call.h"
#include "Io.h"
#include "Runs.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

int earlierCalls(const QString& root, const QString& sub)
{
    const auto text = readText(root + QStringLiteral("/calls.jsonl"));
    if (!text) return 0;
    int count = 0;
    for (const QString& line : text->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonArray args = QJsonDocument::fromJson(line.toUtf8()).object().value(QStringLiteral("args")).toArray();
        if (!args.isEmpty() && args.first().toString() == sub) ++count;
    }
    return count;
}

}  // namespace

QJsonObject answerFor(const QString& root, const QString& sub, bool* scripted)
{
    const QString path = root + QStringLiteral("/script.json");
    if (!QFileInfo::exists(path)) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(readText(path).value_or(QString()).toUtf8());
    if (!doc.isObject()) fail(70, QStringLiteral("vesk-standin: %1 is not a JSON object").arg(path));
    QJsonObject answer = doc.object().value(QStringLiteral("default")).toObject();
    QJsonValue own = doc.object().value(sub);
    *scripted = !sub.isEmpty() && doc.object().contains(sub);
    if (own.isArray()) {
        const QJsonArray list = own.toArray();
        own = list.isEmpty() ? QJsonValue() : list.at(std::min<qsizetype>(earlierCalls(root, sub), list.size() - 1));
    }
    const QJsonObject overrides = own.toObject();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) answer.insert(it.key(), it.value());
    return answer;
}

int answer(const Call& call, const Run* run, const QString& defaultOut)
{
    sleepSeconds(number(call, "delay"));
    auto fill = [&](QString s) {
        if (run) s.replace(QStringLiteral("{path}"), run->dir).replace(QStringLiteral("{id}"), run->id);
        return s;
    };
    if (call.answer.contains(QStringLiteral("stdoutBase64")))
        writeAll(1, QByteArray::fromBase64(text(call, "stdoutBase64").toLatin1()));
    else
        writeAll(1, fill(text(call, "stdout", defaultOut)).toUtf8());
    if (call.answer.contains(QStringLiteral("stderrBase64")))
        writeAll(2, QByteArray::fromBase64(text(call, "stderrBase64").toLatin1()));
    else
        writeAll(2, fill(text(call, "stderr")).toUtf8());
    return call.answer.value(QStringLiteral("exit")).toInt(0);
}
