// A run folder as the engine leaves it: its word files, meta.json, the event log
// and the reply, read as the store and the run views read them.
#include "Target.h"

#include "agents/RunReader.h"
#include "base/Files.h"
#include "reports/RunSnapshot.h"
#include "reports/RunTexts.h"

#include <QDir>

namespace {

const QByteArray cut = "\n--8<--\n";
const char* const files[] = {"input.md", "status", "pid", "meta.json", "events.jsonl", "result.md", "rating", "stderr.txt", "kind"};
QString folder;

}  // namespace

namespace {

void setUp()
{
    folder = QDir::homePath() + "/.vesk/agents/mission-fuzz/runs/20261211-100000-ab12";
    QDir().mkpath(folder);
}

// The input is the folder's files in a fixed order, cut apart by a marker line.
void one(const QByteArray& input)
{
    qsizetype from = 0;
    for (const char* file : files) {
        const QString path = folder + '/' + QLatin1String(file);
        const qsizetype at = input.indexOf(cut, from);
        if (from > input.size()) {
            QFile::remove(path);
            continue;
        }
        const QByteArray bytes = input.mid(from, at < 0 ? -1 : at - from);
        Files::writeAtomic(path, bytes, Files::Private);
        from = at < 0 ? input.size() + 1 : at + cut.size();
    }
    const auto run = RunReader::readRun(QStringLiteral("20261211-100000-ab12"), folder);
    if (!run) return;
    const RunSnapshot snapshot = RunSnapshot::of(*run);
    (void)RunTexts::summary(snapshot, true);
    (void)RunTexts::questionCaption(snapshot);
    (void)RunTexts::modelCaption(snapshot);
    (void)RunTexts::replyOf(snapshot);
}

QList<QByteArray> seeds()
{
    return {"What changed?" + cut + "done" + cut + "12345" + cut
                + R"({"model":"claude-sonnet-4","mode":"plan","duration_ms":1234,"total_cost_usd":0.12,"usage":{"input_tokens":10,"output_tokens":20}})"
                + cut
                + "{\"type\":\"tool\",\"tool\":\"WebSearch\",\"input\":{\"query\":\"x\"}}\n{\"type\":\"text\",\"text\":\"hi\"}\n"
                + cut + "# Result\n\nAll **good**." + cut + "useful" + cut + "warning: x" + cut + "orbit",
            "Hi" + cut + "working" + cut + "-1"};
}

QList<QByteArray> words()
{
    return {cut, "\"type\"", "\"tool\"", "\"text\"", "\"usage\"", "\"model\"", "\"duration_ms\"", "\"is_error\"",
            "working", "done", "died", "failed"};
}

}  // namespace

const RegisteredTarget registered{Target{"runfolder", setUp, one, nullptr, seeds, words}};
