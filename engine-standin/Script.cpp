/*
 * Works out what a call answers and plays it back. answerFor merges the entries of script.json
 * into one object, using calls.jsonl to tell which turn of a list this call is; the caller keeps
 * that object in call.answer, and answer reads it to wait, write stdout, filler and stderr in that
 * order, and give the exit status.
 */
#include "Script.h"

#include "Call.h"
#include "Io.h"
#include "Runs.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Lines that do not parse count for nothing, and a missing file means no earlier call.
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

// Writes all of `bytes`; false once the reader has gone.
bool writeOrGone(int fd, const char* p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        // main ignores SIGPIPE, so a reader that has gone shows here as a failed write instead of
        // killing the process.
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

// "flood": {"stdout": bytes, "stderr": bytes}, -1 for without end. The filler is
// lines of 16 bytes, each the offset of its line in its stream in 15 digits, so
// a reader can tell which part of it it kept. Both streams in turn, a block at a
// time; over when the reader has gone.
void flood(const QJsonObject& spec)
{
    constexpr qint64 block = 64 * 1024;
    qint64 left[2] = {spec.value(QStringLiteral("stdout")).toInteger(0), spec.value(QStringLiteral("stderr")).toInteger(0)};
    qint64 at[2] = {0, 0};
    QByteArray bytes(block, '\n');
    while (left[0] != 0 || left[1] != 0) {
        for (int i = 0; i < 2; ++i) {
            if (left[i] == 0) continue;
            // For 100000 bytes this writes 65536, then 34464; for -1 it is a full block each time
            // and left never changes.
            const qint64 size = left[i] < 0 ? block : std::min(block, left[i]);
            for (qint64 line = 0; line < block; line += 16) {
                // 15 digits, the newline and the terminating null make 17; the null is not copied.
                char text[17];
                std::snprintf(text, sizeof text, "%015lld\n", static_cast<long long>(at[i] + line));
                std::memcpy(bytes.data() + line, text, 16);
            }
            if (!writeOrGone(1 + i, bytes.constData(), size)) ::_exit(141);
            at[i] += size;
            if (left[i] > 0) left[i] -= size;
        }
    }
}

}  // namespace

QJsonObject answerFor(const QString& root, const QString& sub, bool* scripted)
{
    const QString path = root + QStringLiteral("/script.json");
    // Without a script the answer is empty and *scripted stays as the caller set it.
    if (!QFileInfo::exists(path)) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(readText(path).value_or(QString()).toUtf8());
    if (!doc.isObject()) fail(70, QStringLiteral("vesk-standin: %1 is not a JSON object").arg(path));
    QJsonObject answer = doc.object().value(QStringLiteral("default")).toObject();
    QJsonValue own = doc.object().value(sub);
    *scripted = !sub.isEmpty() && doc.object().contains(sub);
    if (own.isArray()) {
        const QJsonArray list = own.toArray();
        // For a list of two, 0, 1 and 2 earlier calls pick entries 0, 1 and 1. An empty list
        // leaves the default alone.
        own = list.isEmpty() ? QJsonValue() : list.at(std::min<qsizetype>(earlierCalls(root, sub), list.size() - 1));
    }
    const QJsonObject overrides = own.toObject();
    // Overlays whole keys: the subcommand's "files" replaces the default's, with no merging
    // inside.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) answer.insert(it.key(), it.value());
    return answer;
}

int answer(const Call& call, const Run* run, const QString& defaultOut)
{
    sleepSeconds(number(call, "delay"));
    if (call.answer.contains(QStringLiteral("gate"))) waitForFile(text(call, "gate"));
    // Without a run the placeholders stay in the text as they are; base64 output does not pass
    // through here.
    auto fill = [&](QString s) {
        if (run) s.replace(QStringLiteral("{path}"), run->dir).replace(QStringLiteral("{id}"), run->id);
        return s;
    };
    if (call.answer.contains(QStringLiteral("stdoutBase64")))
        writeAll(1, QByteArray::fromBase64(text(call, "stdoutBase64").toLatin1()));
    else
        writeAll(1, fill(text(call, "stdout", defaultOut)).toUtf8());
    flood(call.answer.value(QStringLiteral("flood")).toObject());
    if (call.answer.contains(QStringLiteral("stderrBase64")))
        writeAll(2, QByteArray::fromBase64(text(call, "stderrBase64").toLatin1()));
    else
        writeAll(2, fill(text(call, "stderr")).toUtf8());
    return call.answer.value(QStringLiteral("exit")).toInt(0);
}
