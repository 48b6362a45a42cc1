// How a run's files are read: trimmed UTF-8, only regular files, shared words.
#include "agents/RunReader.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Runs, SmallFilesAreTrimmedAndDecodedAsUtf8)
{
    struct Case {
        const char* bytes;
        std::optional<QString> question;
    };
    const QList<Case> cases{
        {"plain\n", QString("plain")},
        {"\t \r\nTwo lines\nof it \r\n\v\f", QString("Two lines\nof it")},
        {"  \xC3\x89t\xC3\xA9 \xC3\xA0 Paris\n", QString::fromUtf8("\xC3\x89t\xC3\xA9 \xC3\xA0 Paris")},
        {"\xC2\xA0no-break spaces\xC2\xA0\n", QString("no-break spaces")},
        {" \n\n", QString("")},
        {"cut short \xC3", std::nullopt},
        {"\xE2\x80\n", std::nullopt},
    };
    DataFolder data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto folder = data.run("chat", "20261003-081822");
        folder.file("input.md", c.bytes).kind(" chat ");
        const auto run = folder.read();
        ASSERT_EQ(run.has_value(), c.question.has_value());
        if (!run) continue;
        EXPECT_EQ(run->question, *c.question);
        EXPECT_EQ(run->kind, QStringLiteral("chat"));
    }
}

TEST(Runs, APipeInTheFolderDoesNotHangTheReader)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822");
    folder.kind("chat");
    // No one writes to these pipes: a reader that opened one plainly would wait for ever.
    for (const char* name : {"status", "session_id", "result.md", "meta.json", "stderr.txt", "events.jsonl",
                             "model", "rating", "input.png"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder.dir() + "/" + name).constData(), 0600), 0) << name;
    const auto run = folder.read();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, "working");
    EXPECT_FALSE(run->sessionID);
    EXPECT_EQ(run->kind, QStringLiteral("chat"));
    EXPECT_FALSE(run->result());
    EXPECT_FALSE(run->cost());
    EXPECT_FALSE(run->errorText());
    EXPECT_FALSE(run->model());
    EXPECT_TRUE(run->tailEvents(16000).isEmpty());
    EXPECT_TRUE(run->steps().isEmpty());
    EXPECT_TRUE(run->log().isEmpty());
    EXPECT_TRUE(run->asked().isEmpty());
    EXPECT_FALSE(run->rating());
    EXPECT_FALSE(run->image());  // whoever shows the picture would open the pipe
}

// What is no regular file reads as missing, an empty file as empty, and a file
// larger than the reader's buffer whole.
TEST(Runs, OnlyRegularFilesAreRead)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822");
    folder.status("done").file("session_id", "");
    ASSERT_TRUE(QDir().mkpath(folder.dir() + "/kind"));
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(folder.dir() + "/resume").constData()), 0);
    const QString longQuestion = QString("Why? ").repeated(8000);
    folder.file("input.md", (longQuestion + "\n").toUtf8().constData());
    const auto run = RunReader::readRunIn(data.runsDir("chat") + "/", "20261003-081822");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->question, longQuestion.trimmed());
    EXPECT_EQ(run->status, "done");
    EXPECT_EQ(run->sessionID, QString(""));
    EXPECT_FALSE(run->kind);
    EXPECT_FALSE(run->resume);
}

// Runs read with one word table share the strings of the words they have in
// common; what differs stays their own.
TEST(Runs, ReadersShareTheWordsRunsHaveInCommon)
{
    DataFolder data;
    data.run("chat", "20261003-081822", "What happened?").status("done").kind("pull").resume("s-0").sessionID("s-1");
    data.run("chat", "20261003-091822", "What happened?").status("done").kind("pull").resume("s-0").sessionID("s-2");
    data.run("chat", "20261003-101822", "Something else").status("died").kind("chat").resume("s-0").sessionID("s-1");
    const QString runs = data.runsDir("chat") + "/";
    RunWords words;
    const auto a = RunReader::readRunIn(runs, "20261003-081822", &words);
    const auto b = RunReader::readRunIn(runs, "20261003-091822", &words);
    const auto c = RunReader::readRunIn(runs, "20261003-101822", &words);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->question.constData(), b->question.constData());
    EXPECT_EQ(a->status.constData(), b->status.constData());
    EXPECT_EQ(a->kind->constData(), b->kind->constData());
    EXPECT_EQ(a->resume.utf8().constData(), c->resume.utf8().constData());
    EXPECT_NE(a->question.constData(), c->question.constData());
    EXPECT_EQ(c->question, "Something else");
    EXPECT_EQ(c->status, "died");
    EXPECT_EQ(c->kind, QStringLiteral("chat"));
    // Sessions are a run's own: not kept in the table, equal in value only.
    EXPECT_EQ(a->sessionID, c->sessionID);
    EXPECT_NE(a->sessionID.utf8().constData(), c->sessionID.utf8().constData());
    // Without a table the same runs read the same.
    EXPECT_EQ(*a, *RunReader::readRunIn(runs, "20261003-081822"));
    EXPECT_EQ(*c, *RunReader::readRunIn(runs, "20261003-101822"));
}

// A run keeps its folder in two parts; whatever was set comes back whole.

// The session a run began and the one it resumes are kept as UTF-8: absent, empty,
// plain and beyond ASCII all read back as they were written, and equal as texts.
TEST(Runs, SessionsReadBackWhateverTheirCharacters)
{
    DataFolder data;
    const struct {
        const char* id;
        std::optional<QString> session;
    } cases[] = {
        {"20261003-081822", std::nullopt},
        {"20261003-081823", QString("")},
        {"20261003-081824", QString("c13c18db-a28c-48b9-80b6-f64957fb9099")},
        {"20261003-081825", QString::fromUtf8("s\u00e9ance-\u2603-\xF0\x9F\x93\xB0")},
        // Kept as UUIDs or not, each comes back as it was written.
        {"20261003-081826", QString("C13C18DB-A28C-48B9-80B6-F64957FB9099")},
        {"20261003-081827", QString("c13c18dba-28c-48b9-80b6-f64957fb9099")},
        {"20261003-081828", QString("c13c18db-a28c-48b9-80b6-f64957fb909g")},
        {"20261003-081829", QString("00000000-0000-0000-0000-000000000000")},
        {"20261003-081830", QString("c13c18db-a28c-48b9-80b6-f64957fb90991")},
    };
    for (const auto& c : cases) {
        auto folder = data.run("chat", c.id, "Hi");
        folder.status("done");
        if (c.session) folder.file("session_id", c.session->toUtf8().constData()).file("resume", c.session->toUtf8().constData());
        const auto run = folder.read();
        ASSERT_TRUE(run) << c.id;
        EXPECT_EQ(run->sessionID.has_value(), c.session.has_value()) << c.id;
        EXPECT_EQ(std::optional<QString>(run->sessionID), c.session) << c.id;
        EXPECT_EQ(std::optional<QString>(run->resume), c.session) << c.id;
        EXPECT_TRUE(run->sessionID == c.session) << c.id;
        EXPECT_EQ(run->sessionID.value_or("none"), c.session.value_or("none")) << c.id;
        // Absent and empty differ, though both hold no bytes.
        EXPECT_EQ(run->sessionID == RunText(QString("")), c.session && c.session->isEmpty()) << c.id;
        EXPECT_EQ(run->sessionID == RunText(), !c.session) << c.id;
        // Read from a file or made from a string, a text is one value: copies and moves keep it.
        EXPECT_TRUE(run->sessionID == RunText(c.session)) << c.id;
        RunText copy = run->sessionID;
        RunText moved = std::move(copy);
        copy = moved;
        EXPECT_TRUE(copy == run->sessionID && moved == run->sessionID) << c.id;
        EXPECT_EQ(run->sessionID.utf8(), c.session ? c.session->toUtf8() : QByteArray()) << c.id;
    }
    EXPECT_TRUE(RunText("c13c18db-a28c-48b9-80b6-f64957fb9099").isUuid());
    EXPECT_FALSE(RunText("C13C18DB-A28C-48B9-80B6-F64957FB9099").isUuid());
}
