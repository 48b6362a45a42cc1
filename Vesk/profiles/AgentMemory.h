#pragma once
#include <QString>

class AgentStore;

// An agent's memory file, "memory.md" in its folder under the store's home: plain
// text kept by the engine's memory tools, one note per line that begins with "- ".
namespace AgentMemory {

QString path(const QString& agent, const AgentStore& store);
// "2 notes · 6 words" ("1 note", but always "words"); "Nothing yet" for a text
// without words.
QString summaryOf(const QString& text);
// The summary of the agent's file; a file that cannot be read as UTF-8 counts as
// empty. Kept by path and modification time, so asking again reads nothing new.
QString summary(const QString& agent, const AgentStore& store);
// Opens the file in the default text editor, creating it empty (with its folders)
// first when missing; failures are ignored.
void open(const QString& agent, const AgentStore& store);

}  // namespace AgentMemory
