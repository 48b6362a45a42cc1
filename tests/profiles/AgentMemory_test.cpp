// An agent's memory file: its summary in notes and words, read again only when the
// file changes, and opening it, made empty first when missing.
#include "agents/AgentStore.h"
#include "profiles/AgentMemory.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AgentMemory, SummaryCountsNotesAndWords)
{
    const struct {
        const char* text;
        const char* summary;
    } cases[] = {
        {"- a\n- b c\nd\n", "2 notes · 6 words"},  // each lone hyphen is a word
        {"- a\n", "1 note · 2 words"},
        {"", "Nothing yet"},
        {"\n\n  \n", "Nothing yet"},
        {"plain\n", "0 notes · 1 words"},
        {"  - indented\n-x\n", "0 notes · 3 words"},
        {"\n\n- a\n\n- b\n", "2 notes · 4 words"},
        // A carriage return and line feed end no line: the second note is in the first line.
        {"- a\r\n- b\r\n", "1 note · 4 words"},
        {"x\n- a\r\n- b\n", "1 note · 5 words"},
        {"- un\u00a0deux\t- trois\n", "1 note · 5 words"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentMemory::summaryOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.summary)) << c.text;
}

TEST(AgentMemory, SummaryOfTheFileFollowsItsChanges)
{
    ChatData data;
    data.agent("chat");
    AgentStore& store = data.store();
    EXPECT_EQ(AgentMemory::summary("chat", store), "Nothing yet");  // missing
    EXPECT_EQ(AgentMemory::summary("nobody", store), "Nothing yet");

    data.agentFile("chat", "memory.md", "- a\n");
    EXPECT_EQ(AgentMemory::summary("chat", store), "1 note · 2 words");
    // A longer text is read again, whatever the clock's resolution.
    data.agentFile("chat", "memory.md", "- a\n- b c\nd\n");
    EXPECT_EQ(AgentMemory::summary("chat", store), "2 notes · 6 words");
    data.agentFile("chat", "memory.md", "- a\n\xff\xfe\n");  // not UTF-8: empty
    EXPECT_EQ(AgentMemory::summary("chat", store), "Nothing yet");
    data.agentPipe("person-ann", "memory.md");  // unreadable
    EXPECT_EQ(AgentMemory::summary("person-ann", store), "Nothing yet");
}

TEST(AgentMemory, OpenCreatesAMissingFileAndLeavesAnExistingOne)
{
    FakeWorkspace workspace;
    ChatData data;
    data.agent("chat").agentFile("chat", "memory.md", "- keep\n");
    AgentStore& store = data.store();

    const QString missing = data.agentDir("person-new") + "/memory.md";
    AgentMemory::open("person-new", store);
    EXPECT_TRUE(QFileInfo(missing).isFile());
    EXPECT_EQ(QFileInfo(missing).size(), 0);

    const QString kept = data.agentDir("chat") + "/memory.md";
    AgentMemory::open("chat", store);
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "- keep\n");
    EXPECT_EQ(workspace.opened, QStringList({missing, kept}));
}
