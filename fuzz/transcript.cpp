// A Claude Code session transcript, followed as the live status panel follows it:
// read in two pieces, as a file that grows while the session works.
#include "Target.h"

#include "base/Files.h"
#include "history/StatusReader.h"

#include <QDir>
#include <QFile>

namespace {

// Filled by setUp, which therefore has to run before one.
QString path;

}  // namespace

namespace {

void setUp()
{
    path = QDir::homePath() + "/session.jsonl";
}

// Feeds one input to a fresh reader in two halves, with an update after each, so the second update
// meets a file that has grown since the first.
void one(const QByteArray& input)
{
    // Removes what the previous input left, so the reader is built while no file exists.
    QFile::remove(path);
    StatusReader reader(path);
    // The cut is by byte count, so it can fall inside a line or a UTF-8 character; 7 bytes split
    // into 3 and 4.
    const qsizetype half = input.size() / 2;
    Files::writeAtomic(path, input.left(half), Files::Private);
    reader.update();
    QFile out(path);
    if (out.open(QIODevice::Append)) {
        out.write(input.mid(half));
        // Closing flushes QFile's buffer, so the second update finds all the bytes.
        out.close();
    }
    reader.update();
    (void)reader.taskRows();
}

QList<QByteArray> seeds()
{
    // No commas stand between the literals, so they join into a single seed of five lines, whose
    // last one answers the call t1.
    return {
        R"({"type":"user","timestamp":"2026-12-11T10:00:00.123Z","message":{"role":"user","content":"fix the build"}})" "\n"
        R"({"type":"assistant","timestamp":"2026-12-11T10:00:05.123Z","message":{"content":[{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"make"}}]}})" "\n"
        R"({"type":"assistant","timestamp":"2026-12-11T10:00:06.000Z","message":{"content":[{"type":"tool_use","id":"t2","name":"TodoWrite","input":{"todos":[{"content":"a","status":"in_progress","activeForm":"Doing a"}]}}]}})" "\n"
        R"({"type":"assistant","timestamp":"2026-12-11T10:00:07.000Z","message":{"content":[{"type":"tool_use","id":"t3","name":"TaskCreate","input":{"subject":"b","description":"c"}}]}})" "\n"
        R"({"type":"user","timestamp":"2026-12-11T10:00:08.000Z","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"ok"}]}})" "\n"};
}

QList<QByteArray> words()
{
    return {"\n", "\"type\"", "\"assistant\"", "\"user\"", "\"tool_use\"", "\"tool_result\"", "\"timestamp\"",
            "\"message\"", "\"content\"", "\"input\"", "\"todos\"", "\"status\"", "\"TodoWrite\"", "\"TaskUpdate\"",
            "\"taskId\"", "2026-12-11T10:00:00.123Z", "\"name\""};
}

}  // namespace

const RegisteredTarget registered{Target{"transcript", setUp, one, nullptr, seeds, words}};
