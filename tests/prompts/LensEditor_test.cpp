#include "LensFixture.h"

#include "platform/Defaults.h"
#include "prompts/LensEditor.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace LensFixture;

namespace {

// A file that does not parse and one holding {} both come out as an empty object, so an expected
// {} means no lens has an abbreviation of its own.
QJsonObject abbreviationsOnDisk()
{
    return QJsonDocument::fromJson(Files::contents(LensStore::abbreviationsFile()).value()).object();
}

// Looks at the top level only, where the lenses of My lenses lie; those of other sets are one
// folder deeper. A folder that does not exist gives an empty list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList({"*.md"}, QDir::Files);
}

}  // namespace

class LensEditorTest : public Test {
protected:
    // The base class builds the store first, so it can be handed over here. The standup file is
    // written later, in SetUp, and is found because the store reads the disk when asked.
    LensEditor ed{store};
    void SetUp() override
    {
        Test::SetUp();
        builtIn("standup", "Daily update", "Yesterday:\nToday:");
    }
    // With no match the result is a default lens with an empty name, so a misspelt name shows as
    // wrong fields in the checks after the pick.
    Lens lensNamed(const QString& set, const QString& name) const
    {
        for (const Lens& lens : store.lenses(set))
            if (lens.name == name) return lens;
        return {};
    }
};

TEST_F(LensEditorTest, PickingAndStartingANewLens)
{
    EXPECT_EQ(ed.set(), "Built-in");
    EXPECT_FALSE(ed.showsForm());
    ed.pick(lensNamed("Built-in", "standup"));
    EXPECT_EQ(ed.name(), "standup");
    // No abbreviation is stored for standup, so the field shows the default: a semicolon and the
    // name.
    EXPECT_EQ(ed.abbrev(), ";standup");
    EXPECT_EQ(ed.summary(), "Daily update");
    EXPECT_EQ(ed.body(), "Yesterday:\nToday:");
    EXPECT_FALSE(ed.dirty());
    ed.editBody("changed");
    EXPECT_TRUE(ed.dirty());
    // Picking nothing throws the unsaved "changed" away and empties the form.
    ed.pick(std::nullopt);
    EXPECT_EQ(ed.body(), "");
    EXPECT_FALSE(ed.dirty());

    ed.newLens();
    // A new lens cannot live in the shipped set, so the editor moves to My lenses. From a set of
    // the user's own, as with "work" below, it stays where it is.
    EXPECT_EQ(ed.set(), "My lenses");
    EXPECT_TRUE(ed.dirty());
    EXPECT_FALSE(ed.selected());
    store.addSet("work");
    ed.setSet("work");
    ed.newLens();
    EXPECT_EQ(ed.set(), "work");
}

TEST_F(LensEditorTest, SavingCases)
{
    struct Row {
        const char* what;
        QString set;
        std::optional<QString> pickFirst;  // a user lens "foo" made and picked first, by its abbreviation
        QString name, abbrev;
        QString savedAs;                   // "set/name", empty: nothing saved
        QJsonObject abbreviations;
        QStringList myFiles;
    };
    // An empty name is taken from the abbreviation. ";standup" gives standup, whose default is
    // ";standup" again, so nothing is stored; "cc" gives cc, whose default would be ";cc", so the
    // entry is needed. Renames follow the same rule: ";foo" on bar is stored, ";bar" is not.
    const QList<Row> rows{
        {"a name from the default abbreviation", "My lenses", std::nullopt, "", ";standup", "My lenses/standup", {}, {"standup.md"}},
        {"a name from another abbreviation", "My lenses", std::nullopt, "", "cc", "My lenses/cc", {{"cc", "cc"}}, {"cc.md"}},
        {"spaces around the name", "My lenses", std::nullopt, " \tmy lens ", "", "My lenses/mylens", {}, {"mylens.md"}},
        {"a name that cleans to nothing", "My lenses", std::nullopt, "!!!", "", "", {}, {}},
        {"built-in becomes My lenses", "Built-in", std::nullopt, "standup", ";standup", "My lenses/standup", {}, {"standup.md"}},
        {"a rename keeps what the field shows", "My lenses", QString(";foo"), "bar", ";foo", "My lenses/bar", {{"bar", ";foo"}}, {"bar.md"}},
        {"a rename with its own default", "My lenses", QString("ff"), "bar", ";bar", "My lenses/bar", {}, {"bar.md"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The abbreviations file of the former row has to go too, since the row that saves nothing
        // expects none.
        QDir(LensStore::userRoot()).removeRecursively();
        // A new editor for each row starts its version at 0, so one save must make it 1.
        LensEditor editor(store);
        editor.setSet(row.set);
        if (row.pickFirst) {
            // foo is made through the store and not the editor, which keeps the editor's version
            // at 0 until the save under test.
            const auto foo = store.save("foo", "", "foo body", "My lenses", std::nullopt);
            store.setAbbreviation("foo", *row.pickFirst, std::nullopt);
            editor.pick(*foo);
        } else if (row.set == "Built-in") {
            editor.pick(lensNamed("Built-in", "standup"));
        } else {
            editor.newLens();
        }
        editor.editName(row.name);
        editor.editAbbrev(row.abbrev);
        editor.editBody("text");
        // Counted after foo exists, so the comparison below covers just the lines that the
        // editor's save adds.
        const int before = TestHome::logLines("lens saved: ").size();
        editor.save();
        EXPECT_EQ(filesIn(LensStore::userRoot()), row.myFiles);
        if (row.savedAs.isEmpty()) {
            // A refused save leaves the form as it was, with the raw "!!!" still in the name field
            // for the user to correct.
            EXPECT_EQ(editor.version(), 0);
            EXPECT_TRUE(editor.dirty());
            EXPECT_EQ(editor.name(), row.name);
            EXPECT_EQ(TestHome::logLines("lens saved: ").size(), before);
            EXPECT_FALSE(QFile::exists(LensStore::abbreviationsFile()));
            continue;
        }
        EXPECT_EQ(editor.version(), 1);
        EXPECT_FALSE(editor.dirty());
        ASSERT_TRUE(editor.selected());
        EXPECT_EQ(editor.selected()->id(), row.savedAs);
        // For the built-in row this shows the editor following its lens from Built-in to My
        // lenses.
        EXPECT_EQ(editor.set(), editor.selected()->group);
        EXPECT_EQ(editor.body(), "text");
        EXPECT_EQ(abbreviationsOnDisk(), row.abbreviations);
        EXPECT_EQ(TestHome::logLines("lens saved: ").mid(before), QStringList{"lens saved: " + row.savedAs});
    }
    // The shipped file stayed.
    EXPECT_EQ(read(builtInFile("standup.md")), "# standup\n\n> Daily update\n\nYesterday:\nToday:\n");
}

TEST_F(LensEditorTest, SavingOverAnotherLensAndDeleting)
{
    ed.newLens();
    ed.editName("notes");
    ed.editBody("first");
    ed.save();
    ed.newLens();
    ed.editName("notes");
    ed.editBody("second");
    ed.save();
    EXPECT_EQ(filesIn(LensStore::userRoot()), QStringList{"notes.md"});
    // The new lens took the name of the first one, whose file went to the trash with its text
    // intact.
    EXPECT_EQ(read(bin.binPath(0)), "# notes\n\nfirst\n");
    EXPECT_EQ(ed.version(), 2);

    // A built-in lens cannot be deleted.
    ed.pick(lensNamed("Built-in", "standup"));
    EXPECT_FALSE(ed.canDelete());
    ed.remove();
    EXPECT_EQ(ed.version(), 2);
    EXPECT_TRUE(ed.selected());

    ed.pick(lensNamed("My lenses", "notes"));
    ed.remove();
    EXPECT_EQ(ed.version(), 3);
    EXPECT_FALSE(ed.selected());
    EXPECT_EQ(ed.name(), "");
    EXPECT_TRUE(filesIn(LensStore::userRoot()).isEmpty());
    // One file is the overwritten "first", the other the "second" deleted just now.
    EXPECT_EQ(bin.trashed.size(), 2);
}

TEST_F(LensEditorTest, WhatTheFormShows)
{
    builtIn("chill", "Relaxed", "easy");
    builtIn("img", "Pictures", "img{n}");
    ed.newLens();
    EXPECT_FALSE(ed.canSave());
    EXPECT_EQ(ed.abbrevPlaceholder(), ";name");
    EXPECT_EQ(ed.typeHint(), "Type ;name in Claude's message box and it becomes this text. You still press Enter.");
    ed.editName("brief");
    EXPECT_TRUE(ed.canSave());
    EXPECT_EQ(ed.abbrevPlaceholder(), ";brief");
    EXPECT_EQ(ed.typeHint(), "Type ;brief in Claude's message box and it becomes this text. You still press Enter.");
    ed.editName("");
    // The name is empty, yet saving is possible because ";Chill" cleans to the name chill.
    ed.editAbbrev(";Chill");
    EXPECT_TRUE(ed.canSave());

    bool clash = false;
    // Abbreviations are compared without regard to case. With an empty name field no lens is left
    // out, even though the save would use the name chill.
    EXPECT_EQ(ed.clashLine(&clash), "Also used by chill: the longer or first one wins");
    EXPECT_TRUE(clash);
    // The lens of the name field is never named; a switched-off set's never are.
    ed.editName("chill");
    // The flag is written in both cases: it was true from the call above and must come back false.
    EXPECT_EQ(ed.clashLine(&clash), "What you type in Claude, up to 32 characters. Anything: ;chill, cc, //c");
    EXPECT_FALSE(clash);
    ed.editName("");
    LensSets::setOff({"Built-in"});
    EXPECT_FALSE(ed.clashLine().startsWith("Also used by"));
    LensSets::setOff({});

    // The counter's restart, only while "{n}" is in the body and the count is fresh.
    ed.pick(lensNamed("Built-in", "img"));
    EXPECT_FALSE(ed.restartableCount());
    store.expansion("img");
    store.expansion("img");
    EXPECT_EQ(ed.restartableCount(), 2);
    // The unsaved text in the form decides, not the file, which still has "{n}".
    ed.editBody("no number");
    EXPECT_FALSE(ed.restartableCount());
    ed.pick(lensNamed("Built-in", "img"));
    // Exactly 300 seconds after the last use the count is no longer fresh.
    clock.advance(300);
    EXPECT_FALSE(ed.restartableCount());
    // Back to 290 seconds, so there is a live count for the restart to clear.
    clock.advance(-10);
    ed.restartCounter();
    EXPECT_FALSE(ed.restartableCount());
    // The restart is the one change made through the editor in this test; sets were switched on
    // LensSets directly.
    EXPECT_EQ(ed.version(), 1);

    EXPECT_TRUE(ed.builtInHint());
    EXPECT_FALSE(ed.canDelete());
}

TEST_F(LensEditorTest, ListsSearchAndSets)
{
    builtIn("chill", "Relaxed and FRIENDLY", "easy");
    builtIn("other", "Nothing", "friend in the body only");
    write(builtInFile("friendly.md"), "# friendly\n\nbody");
    // The search ignores case and looks at names and summaries. chill matches by its summary and
    // friendly by its name, while other has the word only in its body.
    ed.setSearch("FRIEND");
    QStringList shown;
    for (const Lens& lens : ed.shownLenses()) shown << lens.name;
    EXPECT_EQ(shown, (QStringList{"chill", "friendly"}));
    ed.setSearch("zzz");
    EXPECT_TRUE(ed.shownLenses().isEmpty());
    // The line speaks of empty sets only, so a search without hits leaves it blank.
    EXPECT_EQ(ed.emptyLine(), "");

    // Empty sets say so.
    LensEditor bare{LensStore(shipped.path() + "/none")};
    EXPECT_EQ(bare.emptyLine(), "No built-in lenses found.");
    bare.chooseSet("My lenses");
    EXPECT_EQ(bare.emptyLine(), "Empty set. + to add a lens.");

    // A new set: trimmed, made, current; the editor keeps its lens.
    ed.pick(lensNamed("Built-in", "chill"));
    ed.setNewSetName("  Projects\t");
    EXPECT_TRUE(ed.makeSet());
    EXPECT_EQ(ed.set(), "Projects");
    EXPECT_EQ(ed.newSetName(), "");
    EXPECT_EQ(ed.selected()->name, "chill");
    EXPECT_TRUE(store.sets().contains("Projects"));
    // Blank or refused names stay in the field.
    for (const char* name : {" \t ", "a/b", "My lenses"}) {
        // The first name trims to nothing, the second would be a path into a subfolder, and the
        // third is already taken by the user's standing set.
        ed.setNewSetName(name);
        EXPECT_FALSE(ed.makeSet()) << name;
        EXPECT_EQ(ed.newSetName(), name);
        EXPECT_EQ(ed.set(), "Projects");
    }

    // Switching a set off and on writes the list each time, and leaves the rest.
    const int version = ed.version();
    ed.setSetOn("Built-in", false);
    EXPECT_EQ(Defaults::shared().get(LensSets::offKey), QStringList{"Built-in"});
    ed.setSetOn("Built-in", true);
    EXPECT_EQ(Defaults::shared().get(LensSets::offKey), QStringList{});
    // Switching a set counts as a change although no lens file was touched.
    EXPECT_EQ(ed.version(), version + 2);
    EXPECT_EQ(ed.set(), "Projects");
    EXPECT_EQ(ed.selected()->name, "chill");
}
