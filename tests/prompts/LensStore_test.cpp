#include "LensFixture.h"

#include "support/TestPaths.h"
#include "platform/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace LensFixture;

class LensStoreTest : public Test {};

TEST_F(LensStoreTest, WhichLensOfANameIsActive)
{
    builtIn("standup", "Shipped", "shipped body");
    builtIn("concise", "Short", "short body");
    EXPECT_EQ(store.sets(), (QStringList{"Built-in", "My lenses"}));
    EXPECT_TRUE(store.lenses("My lenses").isEmpty());

    // A user lens hides the built-in one everywhere.
    user("My lenses", "standup", "Mine", "my body");
    EXPECT_EQ(store.active().value("standup").group, "My lenses");
    // The expansion is the body alone, without the title and summary lines of the file.
    EXPECT_EQ(store.expansion("standup"), QString("my body"));
    EXPECT_EQ(store.summary("standup"), "Mine");
    // standup appears once although two files carry the name. Both abbreviations have eight
    // characters, so the names decide the order.
    EXPECT_EQ(triggerList(), (QStringList{";concise=concise", ";standup=standup"}));

    // Two more sets, listed by code point; the earlier set keeps the name.
    user("zeta", "shared", "From zeta", "z");
    user("Alpha", "shared", "From Alpha", "a");
    user("alpha", "other", "x", "x");
    // By code point capitals come before small letters, so Alpha precedes alpha and both precede
    // zeta. The two spellings are separate sets.
    EXPECT_EQ(store.sets(), (QStringList{"Built-in", "My lenses", "Alpha", "alpha", "zeta"}));
    EXPECT_EQ(store.active().value("shared").group, "Alpha");
    EXPECT_EQ(store.summary("shared"), "From Alpha");

    // A set switched off takes part in nothing, yet still lists its lenses.
    LensSets::setOff({"Alpha"});
    // With Alpha off, the next set in the order that has the name takes it over.
    EXPECT_EQ(store.active().value("shared").group, "zeta");
    LensSets::setOff({"Alpha", "zeta"});
    EXPECT_FALSE(store.active().contains("shared"));
    // No value at all, which differs from a lens whose text is empty.
    EXPECT_EQ(store.expansion("shared"), std::nullopt);
    EXPECT_EQ(store.summary("shared"), "");
    EXPECT_EQ(store.lenses("zeta").size(), 1);
    LensSets::setOff({"Built-in"});
    // concise exists only in the built-in set, so nothing takes its place.
    EXPECT_FALSE(store.active().contains("concise"));
    // The steps below expect the shipped standup to come back, which it cannot do while its set is
    // off.
    LensSets::setOff({});

    // Deleting the user lens brings the shipped one back; into the Trash, not gone.
    const Lens mine = store.active().value("standup");
    store.remove(mine);
    // The lens was fetched before its removal, so its path can still be compared with what the
    // trash received.
    EXPECT_EQ(bin.trashed, QStringList{mine.url});
    EXPECT_EQ(store.active().value("standup").group, "Built-in");
    EXPECT_EQ(store.expansion("standup"), QString("shipped body"));
    // A built-in lens is never removed.
    store.remove(store.active().value("standup"));
    EXPECT_TRUE(QFile::exists(builtInFile("standup.md")));
    EXPECT_EQ(bin.trashed.size(), 1);
}

TEST_F(LensStoreTest, WhatCountsAsALensFile)
{
    write(builtInFile("Notes.MD"), "x");
    write(builtInFile(".hidden.md"), "x");
    write(builtInFile("Upper.md"), "x");
    write(builtInFile("readme.txt"), "x");
    QDir().mkpath(builtInFile("folder"));
    QStringList names;
    for (const Lens& lens : store.lenses("Built-in")) names << lens.name;
    // The ending must be lower case, which leaves out "Notes.MD", while a leading dot is no
    // obstacle. "Upper.md" becomes upper: lens names are lowercased, whatever the file is called.
    EXPECT_EQ(names, (QStringList{".hidden", "upper"}));
    EXPECT_EQ(store.lenses("Built-in").last().id(), "Built-in/upper");
    // Unreachable folders give nothing.
    EXPECT_TRUE(LensStore(shipped.path() + "/nowhere").lenses("Built-in").isEmpty());
    EXPECT_TRUE(LensStore().lenses("Built-in").isEmpty());
    // A plain file in the lenses folder is no set.
    write(LensStore::userRoot() + "/stray", "x");
    EXPECT_EQ(store.sets(), (QStringList{"Built-in", "My lenses"}));
}

TEST_F(LensStoreTest, TriggersLongestFirstThenByName)
{
    for (const char* name : {"b", "abc", "ab", "zz", "aa"}) builtIn(name, "s", "body");
    // Gives zz and aa the same two-character abbreviation. The lengths are then 4 for ";abc", 3
    // for ";ab" and 2 for the other three, which follow their names: aa, b, zz.
    write(LensStore::abbreviationsFile(), R"({"zz":";q","aa":";q"})");
    // Equal lengths, shared or not, keep name order.
    EXPECT_EQ(triggerList(), (QStringList{";abc=abc", ";ab=ab", ";q=aa", ";b=b", ";q=zz"}));
    // The lens named in the second argument is left out, so it does not clash with itself, and
    // case is ignored.
    EXPECT_EQ(store.clashes(";Q", "aa"), QStringList{"zz"});
    EXPECT_EQ(store.clashes(";q", "zz"), QStringList{"aa"});
    // No lens is called nobody, so none is left out and b is reported.
    EXPECT_EQ(store.clashes(";B", "nobody"), QStringList{"b"});
    // A file that is not an object of texts: every default.
    write(LensStore::abbreviationsFile(), R"({"zz":1})");
    // The number makes the file unusable, and zz is back to ";zz". With aa and ab it now shares
    // the length 3, between ";abc" and ";b".
    EXPECT_EQ(triggerList(), (QStringList{";abc=abc", ";aa=aa", ";ab=ab", ";zz=zz", ";b=b"}));
}

TEST_F(LensStoreTest, TheCounterCountsUpAndStartsOverAfterFiveQuietMinutes)
{
    builtIn("img", "s", "img{n} and {n}");
    builtIn("plain", "s", "no number");
    EXPECT_EQ(store.expansion("plain"), QString("no number"));
    // A text without "{n}" never touches the counters, so no file appears.
    EXPECT_FALSE(QFile::exists(LensStore::countersFile()));

    struct Step {
        qint64 after;
        const char* expected;
    };
    // The wait is measured from the last use and not from the first: after 299 and 299 seconds,
    // 598 in all, the count still goes on to 3. Exactly 300 quiet seconds start it over. Both
    // places in the text get the same number.
    const Step steps[] = {{0, "img1 and 1"}, {299, "img2 and 2"}, {299, "img3 and 3"}, {300, "img1 and 1"}, {10, "img2 and 2"}};
    for (const Step& step : steps) {
        clock.advance(step.after);
        EXPECT_EQ(store.expansion("img"), QString(step.expected)) << step.after;
    }
    const QByteArray saved = Files::contents(LensStore::countersFile()).value();
    EXPECT_FALSE(saved.contains('\n'));
    const QJsonObject entry = QJsonDocument::fromJson(saved).object().value("img").toObject();
    // The file keeps the number last given out, not the next one.
    EXPECT_EQ(entry.value("n").toInt(), 2);
    // The time is stored in seconds since the epoch, with the milliseconds as a fraction.
    EXPECT_DOUBLE_EQ(entry.value("at").toDouble(), double(clock.now().toMSecsSinceEpoch()) / 1000.0);

    // Restarted by hand.
    store.resetCounter("img");
    EXPECT_EQ(store.expansion("img"), QString("img1 and 1"));

    // Broken files start over and are rewritten with only this entry.
    for (const char* broken : {"not json", R"({"img":{"n":4},"other":{"n":1,"at":1}})", "[1]"}) {
        // In the second text the entry for img lacks its time. The entry for other is complete,
        // yet it is dropped as well: one bad entry discards the whole file.
        write(LensStore::countersFile(), broken);
        EXPECT_EQ(store.expansion("img"), QString("img1 and 1")) << broken;
        EXPECT_EQ(QJsonDocument::fromJson(Files::contents(LensStore::countersFile()).value()).object().keys(),
                  QStringList{"img"}) << broken;
    }
}

TEST_F(LensStoreTest, FilesAreWrittenAndReadBack)
{
    struct Row {
        const char* what;
        QString name, summary, body;
        QString file;      // empty: nothing written
        QString contents;
        QString readSummary, readBody;
    };
    // "My Lens!" loses its space and mark and is lowercased to mylens, for the file name and the
    // title alike. Writing ends the body with one line break and reading takes one off, so "hi"
    // becomes "hi\n" in the file and "hi" again. Breaks at the start of a body are not kept.
    const QList<Row> rows{
        {"name cleaned", "My Lens!", "Daily update", "line one\nline two", "mylens.md",
         "# mylens\n\n> Daily update\n\nline one\nline two\n", "Daily update", "line one\nline two"},
        {"no summary line", "n", "", "hi", "n.md", "# n\n\nhi\n", "", "hi"},
        {"leading breaks dropped", "hello", "", "\n\nHello", "hello.md", "# hello\n\nHello\n", "", "Hello"},
        {"any script", "Café Ünï-2_x", "s", "b", "caféünï-2_x.md", "# caféünï-2_x\n\n> s\n\nb\n", "s", "b"},
        {"nothing left of the name", "!!!", "s", "b", "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto saved = store.save(row.name, row.summary, row.body, "My lenses", std::nullopt);
        if (row.file.isEmpty()) {
            // The caller learns of the refusal by the missing value; no file is made.
            EXPECT_FALSE(saved);
            EXPECT_TRUE(store.lenses("My lenses").isEmpty());
            continue;
        }
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->url, LensStore::userRoot() + "/" + row.file);
        EXPECT_EQ(saved->group, "My lenses");
        EXPECT_EQ(read(saved->url), row.contents);
        const LensStore::Parts parts = LensStore::parts(*saved);
        EXPECT_EQ(parts.summary, row.readSummary);
        EXPECT_EQ(parts.body, row.readBody);
        // Each row must leave My lenses empty, because the last one checks that nothing at all is
        // listed there.
        QFile::remove(saved->url);
    }
}

TEST_F(LensStoreTest, HandMadeFilesAreRead)
{
    struct Row {
        const char* what;
        QString text, summary, body;
    };
    // A title needs "# " with the space, and a summary counts only as the first line with text
    // after it. So "#Title" begins the body and the "> s" below it belongs to the body too. Blank
    // lines before the body are skipped, and just one line break is taken off its end, which turns
    // "body\n\n" into "body\n".
    const QList<Row> rows{
        {"summary first, no title", "> x\nbody", "x", "body"},
        {"a hash without a space is body", "#Title\n> s\nrest", "", "#Title\n> s\nrest"},
        {"no summary after the title", "# t\n\n  \t\nplain\n> not a summary\n", "", "plain\n> not a summary"},
        {"summary kept untrimmed", "# t\n>  padded \n\n\nbody\n\n", " padded ", "body\n"},
        {"empty file", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row overwrites the same file, so the set holds a single lens and index 0 is x.
        write(builtInFile("x.md"), row.text);
        const LensStore::Parts parts = LensStore::parts(store.lenses("Built-in").value(0));
        EXPECT_EQ(parts.summary, row.summary);
        EXPECT_EQ(parts.body, row.body);
    }
    // An unreadable file still is a lens, with nothing in it.
    const LensStore::Parts none = LensStore::parts(Lens{"gone", "Built-in", builtInFile("gone.md")});
    EXPECT_EQ(none.summary, "");
    EXPECT_EQ(none.body, "");
}

TEST_F(LensStoreTest, SavingReplacesMovesAndKeepsTheShippedFile)
{
    builtIn("standup", "Shipped", "shipped");
    const Lens shippedLens = store.lenses("Built-in").first();

    // An edited built-in lens goes into My lenses; the shipped file stays.
    const auto copy = store.save("standup", "Mine", "mine", "Built-in", shippedLens);
    ASSERT_TRUE(copy);
    // The set asked for was Built-in; the store puts the lens into My lenses instead.
    EXPECT_EQ(copy->group, "My lenses");
    EXPECT_EQ(read(builtInFile("standup.md")), "# standup\n\n> Shipped\n\nshipped\n");
    EXPECT_EQ(store.active().value("standup"), *copy);

    // A rename leaves one file, plain removal since its words live on in the new one.
    const auto renamed = store.save("daily", "Mine", "mine", "My lenses", copy);
    ASSERT_TRUE(renamed);
    EXPECT_FALSE(QFile::exists(copy->url));
    EXPECT_TRUE(bin.trashed.isEmpty());
    QStringList names;
    for (const Lens& l : store.lenses("My lenses")) names << l.name;
    EXPECT_EQ(names, QStringList{"daily"});

    // A move to another set.
    store.addSet("work");
    // Only the set differs from the lens as it was, and that alone must remove the old file.
    const auto moved = store.save("daily", "Mine", "mine", "work", renamed);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->url, userFile("work", "daily.md"));
    EXPECT_TRUE(store.lenses("My lenses").isEmpty());

    // A hand-made "Notes.md" saved under its own name: one file left, the new text.
    write(userFile("work", "Notes.md"), "old");
    // Names sort daily, notes, so the hand-made file is at index 1.
    const Lens notes = store.lenses("work").value(1);
    ASSERT_EQ(notes.name, "notes");
    // "Notes.md" and "notes.md" can be two files on disk. The old one is the lens being saved, so
    // it is removed plainly; the trash check below finds no trace of it.
    const auto again = store.save("notes", "", "new", "work", notes);
    ASSERT_TRUE(again);
    EXPECT_EQ(QDir(LensStore::userRoot() + "/work").entryList(QDir::Files), (QStringList{"daily.md", "notes.md"}));
    EXPECT_EQ(read(again->url), "# notes\n\nnew\n");

    // A new lens, or a rename, onto another lens's name: the other file goes to the Trash.
    const auto fresh = store.save("daily", "", "replacement", "work", std::nullopt);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(bin.trashed, QStringList{moved->url});
    EXPECT_EQ(read(bin.binPath(0)), "# daily\n\n> Mine\n\nmine\n");
    // Two files go at once here: the replaced daily goes to the trash, while notes.md, the renamed
    // lens itself, is simply removed.
    const auto onto = store.save("daily", "", "from notes", "work", again);
    ASSERT_TRUE(onto);
    EXPECT_EQ(bin.trashed.size(), 2);
    EXPECT_EQ(read(bin.binPath(1)), "# daily\n\nreplacement\n");
    EXPECT_EQ(QDir(LensStore::userRoot() + "/work").entryList(QDir::Files), QStringList{"daily.md"});

    // When the other file cannot go to the Trash, nothing is written over it.
    bin.failing = true;
    // The trash has to accept the old file before the new text is written. Its refusal ends the
    // save without a result, and the file keeps "from notes".
    EXPECT_FALSE(store.save("daily", "", "lost?", "work", std::nullopt));
    EXPECT_EQ(read(onto->url), "# daily\n\nfrom notes\n");
    // Saving abbreviations and counters alone.
    EXPECT_FALSE(QFile::exists(LensStore::abbreviationsFile()));
    EXPECT_FALSE(QFile::exists(LensStore::countersFile()));
}

TEST_F(LensStoreTest, SetNamesThatWouldNotBeASetOfTheirOwnAreRefused)
{
    struct Row {
        QString set;
        bool made;
    };
    // A set is one folder directly inside the lenses folder, so names with a slash or leading dots
    // are refused, as are the two standing sets.
    const QList<Row> rows{{"Projects", true}, {"a/b", false},   {"../out", false}, {".hidden", false},
                          {"Built-in", false}, {"My lenses", false}, {"", false},      {"..", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set.toStdString());
        EXPECT_EQ(store.addSet(row.set), row.made);
        // The two standing sets are listed whatever addSet does, so they are excluded by name;
        // otherwise their rows would compare true with false.
        EXPECT_EQ(store.sets().contains(row.set) && row.set != "Built-in" && row.set != "My lenses", row.made);
    }
    // A refused "a/b" must not leave its first part behind as a set.
    EXPECT_FALSE(QDir(LensStore::userRoot() + "/a").exists());
    EXPECT_FALSE(QDir(QFileInfo(LensStore::userRoot()).absolutePath() + "/out").exists());
    // Nor does a save reach outside the lenses folder.
    EXPECT_FALSE(store.save("x", "", "b", "../out", std::nullopt));
    EXPECT_FALSE(store.save("x", "", "b", "a/b", std::nullopt));
    EXPECT_FALSE(QFile::exists(QFileInfo(LensStore::userRoot()).absolutePath() + "/out/x.md"));
}

TEST_F(LensStoreTest, Abbreviations)
{
    struct Row {
        const char* what;
        QString name, abbrev;
        std::optional<QString> was;
        QString expected;  // the file after the call
    };
    const QString forty = QString("x").repeated(40);
    // The rows share one file and run in order: the rename row finds the foo entry stored by the
    // row before it, and the next row removes the bar that the rename made. The limit of 32 counts
    // characters as seen. Each emoji here is two code points or four UTF-16 units, so 32 of them
    // take 128 units and must still fit.
    const QList<Row> rows{
        {"stored", "foo", "  cc\t", std::nullopt, R"({"foo":"cc"})"},
        {"the default removes it", "foo", "  ;foo  \n", std::nullopt, "{}"},
        {"forty characters keep 32", "foo", forty, std::nullopt, QString(R"({"foo":"%1"})").arg(QString("x").repeated(32))},
        {"a rename drops the former name", "bar", "zz", QString("foo"), R"({"bar":"zz"})"},
        {"empty removes it", "bar", " ", std::nullopt, "{}"},
        {"32 emoji, counted as seen", "e", QString("👍🏽").repeated(33), std::nullopt,
         QString(R"({"e":"%1"})").arg(QString("👍🏽").repeated(32))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        store.setAbbreviation(row.name, row.abbrev, row.was);
        // Compared as parsed JSON, so the spacing of the file does not matter.
        EXPECT_EQ(QJsonDocument::fromJson(Files::contents(LensStore::abbreviationsFile()).value()),
                  QJsonDocument::fromJson(row.expected.toUtf8()));
    }
    // An unreadable file is replaced by one holding only the call's result.
    write(LensStore::abbreviationsFile(), "[not an object");
    store.setAbbreviation("new", "nn", std::nullopt);
    EXPECT_EQ(read(LensStore::abbreviationsFile()), R"({"new":"nn"})");
}

TEST_F(LensStoreTest, NamesAndSwitches)
{
    EXPECT_EQ(LensStore::name("My Lens!"), "mylens");
    EXPECT_EQ(LensStore::name(";standup"), "standup");
    // Letters and digits of any script stay, spaces go, and capitals are lowered where the script
    // has them: Ω becomes ω.
    EXPECT_EQ(LensStore::name("Ωμέγα 日本 ٣"), "ωμέγα日本٣");
    EXPECT_EQ(LensStore::name("!!! "), "");
    LensStore::setOffSets({"zeta", "Alpha", "Built-in"});
    // Stored in sorted order whatever order the set gives, so equal choices give equal lists.
    EXPECT_EQ(Defaults::shared().get(LensSets::offKey), (QStringList{"Alpha", "Built-in", "zeta"}));
    EXPECT_EQ(LensStore::offSets(), (QSet<QString>{"Alpha", "Built-in", "zeta"}));
}

TEST(LensStoreLocate, ThePropertyThenTheShippedFolder)
{
    // Needs no fixture: it looks for the folder that lies beside the program in the build tree.
    const QString shippedFolder = QFileInfo(VESK_APP_PATH).absolutePath() + "/share/vesk/lenses";
    QTemporaryDir other;
    AppInfo::setForTesting(QJsonObject{{"VeskLensesPath", other.path()}});
    EXPECT_EQ(LensStore::locate().folder(), other.path());
    // The property counts only if its folder exists; otherwise the shipped folder is used.
    AppInfo::setForTesting(QJsonObject{{"VeskLensesPath", other.path() + "/missing"}});
    // Both paths are resolved first, since one folder can be reached by differently written paths.
    EXPECT_EQ(QFileInfo(LensStore::locate().folder()).canonicalFilePath(), QFileInfo(shippedFolder).canonicalFilePath());
    AppInfo::setForTesting(std::nullopt);

    // The shipped set, found beside the program in the build tree, holds the dock's lenses.
    const LensStore located = LensStore::locate();
    EXPECT_EQ(QFileInfo(located.folder()).canonicalFilePath(), QFileInfo(shippedFolder).canonicalFilePath());
    QStringList names;
    for (const Lens& lens : located.lenses("Built-in")) {
        names << lens.name;
        // A shipped lens must have both parts: the summary to describe it and the body to expand
        // to.
        EXPECT_FALSE(LensStore::parts(lens).summary.isEmpty()) << lens.name.toStdString();
        EXPECT_FALSE(LensStore::parts(lens).body.isEmpty()) << lens.name.toStdString();
    }
    for (const char* name : {"concise", "chill", "work", "standup"}) EXPECT_TRUE(names.contains(name)) << name;
}
