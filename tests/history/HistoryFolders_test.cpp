// Folders and pins through their real files.
#include "HistoryFixtures.h"
#include "base/Files.h"
#include "history/HistoryFiles.h"
#include "history/HistoryModel.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace HistoryFixtures;

namespace {

QString dir() { return TestHome::dataFolder() + "/history"; }

QByteArray bytesOf(const QString& name)
{
    return Files::contents(dir() + "/" + name).value();
}

// The mask drops the file type and keeps the permission bits, setuid, setgid and sticky included,
// so results compare directly with values such as 0600. When stat fails the result is -1, which
// equals no mode.
int modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mode & 07777;
}

QJsonObject jsonOf(const QString& name)
{
    return QJsonDocument::fromJson(bytesOf(name)).object();
}

// Plants a file before a model reads it. A failed ASSERT leaves only this helper, not the calling
// test. The bytes are flushed when f closes at the end of the scope.
void put(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(dir());
    QFile f(dir() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A model whose engine lists these sessions and whose first selection is made.
void loadWith(HistoryModel& model, const QJsonArray& sessions)
{
    EngineRoot engine;
    engine.script("history", QJsonObject{{"stdout", text(sessions)}});
    engine.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("p1", "a1"), turnJson("p2", "a2")})}});
    // settle has to follow while engine is still in scope, so that the list and the turns of the
    // session selected from it are both answered from this script.
    model.load();
    settle(model);
}

}  // namespace

// Compares whole files byte for byte, so indentation, key order and the closing newline all belong
// to the expected format. Folders are indented by four spaces and end in a newline; pins stand on
// one line without one.
TEST(HistoryFiles, FoldersAreIndentedAndSortedPinsCompact)
{
    HistoryModel model;
    const QString id = model.newFolder("Plans");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(id).hasMatch()) << id.toStdString();
    // The ids go in as zeta, alpha and come out as alpha, zeta, because the keys in the file are
    // sorted.
    model.move({"zeta", "alpha"}, id);
    const QByteArray expected = "{\n"
                                "    \"folders\": [\n"
                                "        {\n"
                                "            \"id\": \"" + id.toUtf8() + "\",\n"
                                "            \"name\": \"Plans\"\n"
                                "        }\n"
                                "    ],\n"
                                "    \"sessions\": {\n"
                                "        \"alpha\": \"" + id.toUtf8() + "\",\n"
                                "        \"zeta\": \"" + id.toUtf8() + "\"\n"
                                "    }\n"
                                "}\n";
    EXPECT_EQ(bytesOf("folders.json"), expected);
    EXPECT_FALSE(QFile::exists(dir() + "/pins.json"));  // a folder change touches only its file

    model.togglePin(session("s1"));
    // A later pin goes to the front: s1 and then s2 gives ["s2","s1"].
    model.togglePin(session("s2"));
    EXPECT_EQ(bytesOf("pins.json"), R"({"sessions":["s2","s1"],"turns":[]})");

    // A pinned turn takes its session and sessionTitle from the selected session, so the selection
    // has to be made before the turn is pinned.
    model.setSelected(session("s2", "Own title"));
    HistoryTurn turn;
    turn.prompt = "What is \"it\"?";
    turn.answer = "";
    // This flag leaves no trace in the pin, unlike the empty answer, which is written as "".
    turn.working = true;
    turn.at = "2025-05-01T10:00:00.000Z";
    model.togglePin(turn);
    EXPECT_EQ(bytesOf("pins.json"),
              R"({"sessions":["s2","s1"],"turns":[{"answer":"","at":"2025-05-01T10:00:00.000Z","prompt":"What is \"it\"?","session":"s2","sessionTitle":"Own title"}]})");
    // Both read back as written.
    HistoryModel again;
    // The comparisons below run before settle, so folders and pins must have been read from their
    // files by the time load returns. Only the engine's answers come later.
    again.load();
    EXPECT_EQ(again.folders(), model.folders());
    EXPECT_EQ(again.inFolder(), model.inFolder());
    EXPECT_EQ(again.pinnedSessions(), model.pinnedSessions());
    EXPECT_EQ(again.pinnedTurns(), model.pinnedTurns());
    // Folder names and pinned prompts are the user's words: theirs alone.
    EXPECT_EQ(modeOf(dir()), 0700);
    EXPECT_EQ(modeOf(dir() + "/folders.json"), 0600);
    EXPECT_EQ(modeOf(dir() + "/pins.json"), 0600);
    settle(again);
    settle(model);
}

// Each row runs on a fresh model with s1 to s3 listed, the first of them selected and its turns
// loaded. act makes the changes, check reads the model and the files. Where act removes a file,
// its return or continued absence tells whether the calls after that saved.
TEST(HistoryFiles, EdgeCases)
{
    const QJsonArray engineSessions{sessionJson("s1"), sessionJson("s2"), sessionJson("s3")};
    struct Row {
        const char* name;
        std::function<void(HistoryModel&)> act;
        std::function<void(HistoryModel&)> check;
    };
    const Row table[] = {
        {"two new folders of one name get two ids",
         [](HistoryModel& m) { m.newFolder("New Folder"); m.newFolder("New Folder"); },
         [](HistoryModel& m) {
             // ASSERT leaves this lambda when the count is wrong, which keeps at(1) below within
             // range.
             ASSERT_EQ(m.folders().size(), 2);
             EXPECT_NE(m.folders().at(0).id, m.folders().at(1).id);
             EXPECT_EQ(jsonOf("folders.json").value("folders").toArray().size(), 2);
         }},
        {"deleting a folder frees its sessions and leaves the pins file as it was",
         [](HistoryModel& m) {
             const QString id = m.newFolder("Work");
             m.move({"s1", "s2"}, id);
             m.togglePin(session("s1"));
             m.deleteFolder(m.folders().first());
         },
         [](HistoryModel& m) {
             EXPECT_TRUE(m.folders().isEmpty());
             EXPECT_EQ(jsonOf("folders.json").value("sessions").toObject(), QJsonObject());
             EXPECT_EQ(bytesOf("pins.json"), R"({"sessions":["s1"],"turns":[]})");
             // s1 is still pinned and shows among the pins. s2 has neither a folder nor a pin
             // left, so it returns to the main list.
             EXPECT_EQ(ids(m.pinnedShown()), QStringList{"s1"});
             EXPECT_TRUE(ids(m.lists().shown()).contains("s2"));
         }},
        {"moving out of any folder drops entries, ignores ids without one, and writes all the same",
         [](HistoryModel& m) {
             const QString id = m.newFolder("Work");
             m.move({"s1", "s2"}, id);
             // With the file gone, finding it again in the check proves that the next move wrote
             // it. The id "nowhere" has no entry to drop and must not stop that.
             QFile::remove(dir() + "/folders.json");
             m.move({"s1", "s2", "nowhere"}, std::nullopt);
         },
         [](HistoryModel& m) {
             EXPECT_TRUE(m.inFolder().isEmpty());
             EXPECT_EQ(jsonOf("folders.json").value("sessions").toObject(), QJsonObject());
             // Only the session entries went; the emptied folder itself stays.
             EXPECT_EQ(jsonOf("folders.json").value("folders").toArray().size(), 1);
         }},
        {"moving into a collapsed folder opens it",
         [](HistoryModel& m) {
             const QString id = m.newFolder("Work");
             // The move may take only id out of the set. "other" names no folder here and still
             // has to stay, both in the model and in the stored defaults.
             m.setCollapsed({id, "other"});
             m.move({"s3"}, id);
         },
         [](HistoryModel& m) {
             EXPECT_EQ(m.collapsed(), QSet<QString>{"other"});
             EXPECT_EQ(Defaults::shared().textList("history.collapsed"), QStringList{"other"});
         }},
        {"a dropped text that is no session is written and shows nowhere",
         [](HistoryModel& m) { m.move({"not a session"}, m.newFolder("Work")); },
         [](HistoryModel& m) {
             // The id is stored without a check against the engine's sessions. The folder's list
             // holds sessions the model knows, so the entry has nothing to show there.
             EXPECT_TRUE(jsonOf("folders.json").value("sessions").toObject().contains("not a session"));
             EXPECT_TRUE(m.lists().sessions(m.folders().first()).isEmpty());
         }},
        {"pinning a session twice unpins it",
         [](HistoryModel& m) { m.togglePin(session("s1")); m.togglePin(session("s2")); m.togglePin(session("s1")); },
         [](HistoryModel& m) { EXPECT_EQ(bytesOf("pins.json"), R"({"sessions":["s2"],"turns":[]})"); }},
        {"a turn without a time stamp is pinned without \"at\"; equal first 40 characters count as one pin",
         [](HistoryModel& m) {
             HistoryTurn a, b;
             // Both prompts begin with the same 40 characters and neither turn has a time stamp,
             // so a and b are one pin. Pinning a, toggling b and toggling a again goes from one
             // pin to none and back to one.
             a.prompt = QString(40, 'q') + " one";
             b.prompt = QString(40, 'q') + " two";
             m.togglePin(a);
             EXPECT_TRUE(m.isPinned(b));
             m.togglePin(b);  // the same pin: unpinned
             m.togglePin(a);
         },
         [](HistoryModel& m) {
             const QJsonArray turns = jsonOf("pins.json").value("turns").toArray();
             ASSERT_EQ(turns.size(), 1);
             EXPECT_FALSE(turns.first().toObject().contains("at"));
             // The load selected s1 as the first session listed, and sessionJson gave it this
             // title because none was passed.
             EXPECT_EQ(turns.first().toObject().value("sessionTitle"), "Title s1");
         }},
        {"a pinned session the engine no longer lists stays in the file and shows again when it comes back",
         [](HistoryModel& m) { m.togglePin(session("gone")); },
         [](HistoryModel& m) {
             // The pins that show are those the model has a session for, while the file keeps the
             // bare id. That is why the pin can return without being made again.
             EXPECT_TRUE(m.pinnedShown().isEmpty());
             EXPECT_EQ(bytesOf("pins.json"), R"({"sessions":["gone"],"turns":[]})");
             EngineRoot engine;
             engine.script("history", QJsonObject{{"stdout", text(QJsonArray{sessionJson("gone")})}});
             m.load();
             // The wait has to end before this inner engine goes out of scope, since its script is
             // the one that lists "gone".
             settle(m);
             EXPECT_EQ(ids(m.pinnedShown()), QStringList{"gone"});
         }},
        {"with no session selected a turn cannot be pinned and none reads as pinned",
         [](HistoryModel& m) {
             HistoryTurn t;
             t.prompt = "p1";
             // s1 is selected at this point, so this call does pin the turn. After the selection
             // is cleared the same call must neither add nor remove anything, which leaves exactly
             // one pin.
             m.togglePin(t);
             m.setSelected(std::nullopt);
             m.togglePin(t);
         },
         [](HistoryModel& m) {
             EXPECT_EQ(m.pinnedTurns().size(), 1);
             HistoryTurn t;
             t.prompt = "p1";
             // A turn's pin belongs to its session, so the same prompt does not read as pinned
             // while no session is selected.
             EXPECT_FALSE(m.isPinned(t));
             EXPECT_TRUE(m.pinnedHere().isEmpty());
         }},
        {"renaming a folder that changed meanwhile does nothing",
         [](HistoryModel& m) {
             const QString id = m.newFolder("Old");
             // rename takes the folder as the caller last saw it, and both id and name must still
             // match. This call succeeds. From then on the folder is called "New", so {id, "Old"}
             // fails on the name and {"other", "New"} fails on the id.
             m.rename({id, "Old"}, "New");
             QFile::remove(dir() + "/folders.json");
             m.rename({id, "Old"}, "Newer");
             m.rename({"other", "New"}, "Newer");
         },
         [](HistoryModel& m) {
             EXPECT_EQ(m.folders().first().name, "New");
             // The file was removed after the rename that worked, so its absence shows that the
             // two refused ones did not save.
             EXPECT_FALSE(QFile::exists(dir() + "/folders.json"));
         }},
        {"unpinning saves even when nothing was pinned; pinnedHere follows the turns' order",
         [](HistoryModel& m) {
             // The engine prints p1 before p2, but turns() has the newest first, so at(1) is p1
             // and at(0) is p2. That makes p2 the pin added last.
             m.togglePin(m.turns().at(1));
             m.togglePin(m.turns().at(0));
             QFile::remove(dir() + "/pins.json");
             // This matches neither of the two pins, so both stay. The file removed just before
             // comes back because unpin saves without asking whether it found anything.
             m.unpin({"x", "X", std::nullopt, "none", ""});
         },
         [](HistoryModel& m) {
             EXPECT_EQ(prompts(m.pinnedHere()), (QStringList{"p2", "p1"}));
             EXPECT_EQ(m.pinnedTurns().first().prompt, "p2");  // newest pin first
             EXPECT_TRUE(QFile::exists(dir() + "/pins.json"));
             // The first pin is p2, so p1 is what remains for the selected session.
             m.unpin(m.pinnedTurns().first());
             EXPECT_EQ(prompts(m.pinnedHere()), QStringList{"p1"});
         }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The rows share one test home. Files left by the row before would be loaded into the new
        // model, so they have to go first.
        QDir(dir()).removeRecursively();
        // Collapsed folder ids are kept in the defaults and not in the history folder, so removing
        // that folder does not clear them.
        Defaults::shared().remove("history.collapsed");
        HistoryModel model;
        loadWith(model, engineSessions);
        // Rows that pin turns depend on the selection made by the load; without one, pinning a
        // turn does nothing.
        ASSERT_TRUE(model.selected());
        row.act(model);
        row.check(model);
        settle(model);
    }
}

TEST(HistoryFiles, AFileThatDoesNotDecodeIsKeptBesideBeforeTheFirstSave)
{
    put("folders.json", "{ this is not json");
    // Well-formed JSON, but with no "turns" key, and that alone keeps it from decoding as a pins
    // file.
    put("pins.json", R"({"sessions":["a"]})");
    HistoryModel model;
    model.load();
    settle(model);
    EXPECT_TRUE(model.folders().isEmpty());

    const QString id = model.newFolder("Plans");
    EXPECT_EQ(bytesOf("folders.json.bak"), "{ this is not json");
    EXPECT_EQ(HistoryFiles::decodeFolders(bytesOf("folders.json"))->folders.first().id, id);
    EXPECT_TRUE(TestHome::readLog().contains(" history: folders.json does not decode; kept as folders.json.bak\n"));
    // Backups are made file by file. Saving the folders leaves pins.json alone, although it does
    // not decode either; its copy waits for the first change to the pins.
    EXPECT_FALSE(QFile::exists(dir() + "/pins.json.bak"));  // not touched yet

    // The new list starts from nothing: the "a" in the undecodable file is not carried over, so
    // only "b" is saved.
    model.togglePin(session("b"));
    EXPECT_EQ(bytesOf("pins.json.bak"), R"({"sessions":["a"]})");
    EXPECT_EQ(bytesOf("pins.json"), R"({"sessions":["b"],"turns":[]})");
    EXPECT_TRUE(TestHome::readLog().contains(" history: pins.json does not decode; kept as pins.json.bak\n"));

    // Once good, later saves keep no copy: the backup stays the user's old file.
    model.togglePin(session("c"));
    // A second copy at this save would have replaced the user's bytes with the list holding only
    // "b".
    EXPECT_EQ(bytesOf("pins.json.bak"), R"({"sessions":["a"]})");
    EXPECT_EQ(modeOf(dir() + "/pins.json.bak"), 0600);
}

TEST(HistoryFiles, AFileThatCannotBeReadIsLeftAlone)
{
    // A folder where the file should be: it cannot be read, so it is not replaced.
    QDir().mkpath(dir() + "/pins.json");
    HistoryModel model;
    // No load call comes first. Pinning on a new model still meets the unreadable entry, logs it
    // and leaves it in place.
    model.togglePin(session("a"));
    EXPECT_TRUE(QFileInfo(dir() + "/pins.json").isDir());
    EXPECT_TRUE(TestHome::readLog().contains(" history: pins.json cannot be read ("));
    // The pin counts in memory even though it could not be saved.
    EXPECT_EQ(model.pinnedSessions(), QStringList{"a"});
}
