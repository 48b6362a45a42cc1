/*
 * Checks how People keeps one JSON file per person in step with that person's agent folder and
 * with the missions that name them as lead or hold a seat for them. A test usually lays out files
 * through DataFolder, builds a People on its path, acts on it and reads the files back. The order
 * matters: files put down after People is built show only after load(). Saving and deleting reach
 * beyond the person's own file into mission.json files, so the tests also cover missions that must
 * stay as they were. TestHome's log tells which steps ran, and FakeTrash records what was thrown
 * away.
 */
#include "agents/MissionFiles.h"
#include "agents/People.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/FakeTrash.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/ReadWord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Text that does not parse becomes an empty object, so a slip in a test's JSON shows up later as
// missing keys, not as an error here.
QJsonObject objectPeople(const char* json)
{
    return Json::parseObject(QByteArray(json)).value_or(QJsonObject());
}

// Keeps the order of the list, so comparing the result checks sorting as well as content.
QStringList ids(const QList<Person>& people)
{
    QStringList out;
    for (const Person& p : people) out << p.id;
    return out;
}

QStringList names(const QList<Person>& people)
{
    QStringList out;
    for (const Person& p : people) out << p.name;
    return out;
}

// Exists only in memory until home(), save() or setVacation() is given it. The optional fields
// stay unset and created is fixed, so two calls with the same arguments give equal people.
Person someone(const QString& id, const QString& name)
{
    Person p;
    p.id = id;
    p.name = name;
    p.created = 700000000;
    return p;
}

// Reads the disk on each call, so a Mission fetched before a change keeps the old values. A file
// that cannot be read gives a default Mission.
Mission readMissionPeople(const DataFolder& data, const QString& agent)
{
    return Mission::read(data.agentDir(agent) + QStringLiteral("/mission.json")).value_or(Mission());
}

// Matches the mission's folder name, such as "solo", not its title "Solo". A default Agent comes
// back when no mission has that name.
Agent agentOf(const DataFolder& data, const QString& name)
{
    for (const Agent& a : MissionFiles::allMissions(data.agents()))
        if (a.name == name) return a;
    return {};
}

}  // namespace

TEST(People, LoadsSortedByNameCaseInsensitivelyAndSkipsBadFiles)
{
    DataFolder data;
    // Nine files: four good people added out of name order, one record without created, one
    // cut-off JSON text, and three whose inner id cannot name a folder (../escape, .hidden and the
    // empty id).
    data.person("b-2", DataFolder::personObject("b-2", "Bob"))
        .person("a-1", DataFolder::personObject("a-1", "ann"))
        .person("c-1", DataFolder::personObject("c-1", "Cy"))
        .person("c-0", DataFolder::personObject("c-0", "Cy"))
        .personBytes("nocreated", R"({"id":"nocreated","name":"No","role":"","about":"","instructions":"","sources":{}})")
        .personBytes("broken", "{")
        .person("dots", DataFolder::personObject("../escape", "Dots"))
        .person("hidden", DataFolder::personObject(".hidden", "Hidden"))
        .person("empty", DataFolder::personObject("", "Nobody"));
    // The record itself is valid, so only the .txt ending can keep it out of the list.
    Files::writeAtomic(data.peopleDir() + "/notes.txt", Json::write(DataFolder::personObject("t-1", "Text")));
    People people(data.path());
    // A plain character comparison would put "Bob" before "ann", because capitals sort ahead of
    // small letters.
    EXPECT_EQ(names(people.all()), (QStringList{"ann", "Bob", "Cy", "Cy"}));
    // Equal names keep the folder's order.
    EXPECT_EQ(ids(people.all()), (QStringList{"a-1", "b-2", "c-0", "c-1"}));
    // No folder was made for an id that cannot name one.
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/escape"));
    // The empty id would have left just the bare prefix as a folder name.
    EXPECT_FALSE(QFileInfo::exists(data.agents() + "/person-"));
    // Loading alone makes a folder for each person it accepts. QDir::Hidden is in the filter so
    // that a folder starting with a dot would be listed too.
    EXPECT_EQ(QDir(data.agents()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"person-a-1", "person-b-2", "person-c-0", "person-c-1"}));
}

TEST(People, AMissingFolderLoadsNoPeopleAndReloadAnnouncesOnlyRealChanges)
{
    DataFolder data;
    People people(data.path());
    EXPECT_TRUE(people.all().isEmpty());
    // The spies are attached after construction, so whatever the first read announced is not
    // counted.
    QSignalSpy changed(&people, &People::allChanged);
    QSignalSpy reloaded(&people, &People::reloaded);
    // The folder is still missing and the list still empty: reloaded fires for the finished load,
    // while allChanged stays quiet because nothing differs.
    people.load();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reloaded.count(), 1);
    // The list goes from no people to one, so this load adds one to both counts.
    data.person("a-1", DataFolder::personObject("a-1", "Ann"));
    people.load();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reloaded.count(), 2);
}

// One row of the persona table: edit changes a fresh Rita before home() runs, and persona is the
// whole expected file, compared byte for byte.
struct PersonaCase {
    const char* name;
    std::function<void(Person&)> edit;
    const char* persona;
};

TEST(People, HomeWritesThePersonaAndAgentSettingsByteForByte)
{
    // Without a role the quoted line falls back to "One of your agents" and the sentence after it
    // leaves the role out. The about, reading and working paragraphs appear only when there is
    // something to put in them. Setting mine to false, with no other source, still gives a reading
    // line, "the web".
    const PersonaCase cases[] = {
        {"role only", [](Person& p) { p.role = "Researcher"; },
         "# Rita\n\n> Researcher\n\nYou are Rita, Researcher, one of the user's agents in Quindle. You are your own agent: "
         "not Mirel, and not any other agent.\n\n- Answer first, briefly, like a chat. Link sources when you looked "
         "something up.\n- Never use em dashes.\n"},
        {"nothing", [](Person&) {},
         "# Rita\n\n> One of your agents\n\nYou are Rita, one of the user's agents in Quindle. You are your own agent: "
         "not Mirel, and not any other agent.\n\n- Answer first, briefly, like a chat. Link sources when you looked "
         "something up.\n- Never use em dashes.\n"},
        {"everything",
         [](Person& p) {
             p.role = "Scout";
             // The line break inside the text goes into the persona as it is, after "About you: ".
             p.about = "Curious.\nLoves maps.";
             // Subreddits gain an r/ prefix in the persona, and the HN search is put in curly
             // quotes: "r/ClaudeAI, HN “AI agents”".
             p.sources.reddit = {"ClaudeAI"};
             p.sources.hn = "AI agents";
             p.instructions = "Be brief.\nNo lists.";
             p.model = "opus";  // none of these enter the persona
             p.voice = "bm_lewis";
             p.vacation = "";
         },
         "# Rita\n\n> Scout\n\nYou are Rita, Scout, one of the user's agents in Quindle. You are your own agent: not "
         "Mirel, and not any other agent.\n\nAbout you: Curious.\nLoves maps.\n\nWhat you read: r/ClaudeAI, HN “AI "
         "agents”\n\nHow you work:\nBe brief.\nNo lists.\n\n- Answer first, briefly, like a chat. Link sources when you "
         "looked something up.\n- Never use em dashes.\n"},
        {"mine false only", [](Person& p) { p.sources.mine = false; },
         "# Rita\n\n> One of your agents\n\nYou are Rita, one of the user's agents in Quindle. You are your own agent: "
         "not Mirel, and not any other agent.\n\nWhat you read: the web\n\n- Answer first, briefly, like a chat. Link "
         "sources when you looked something up.\n- Never use em dashes.\n"},
    };
    // The same bytes are expected for all the rows, so a person's model or voice must not leak
    // into agent.json. The final newline is a separate ordinary literal, because \n inside a raw
    // string would be two characters.
    const QByteArray settings = R"({"hidden": true, "icon": "person.fill", "tools": ["WebSearch", "WebFetch"], )"
                                R"("mcp": ["vesk-tools", "vesk-memory"], "maxTurns": 12})" "\n";
    DataFolder data;
    People people(data.path());
    // The rows share one id, so from the second row on home() must replace the persona the row
    // before left in the folder.
    for (const PersonaCase& c : cases) {
        Person p = someone("rita-0a0a", "Rita");
        c.edit(p);
        // The result is the folder's name under the agents folder, not a full path.
        EXPECT_EQ(people.home(p), "person-rita-0a0a") << c.name;
        const QString folder = data.agents() + "/person-rita-0a0a";
        EXPECT_EQ(Files::read(folder + "/persona.md").value_or("(none)"), QByteArray(c.persona)) << c.name;
        EXPECT_EQ(Files::read(folder + "/agent.json").value_or("(none)"), settings) << c.name;
    }
}

TEST(People, HomeLeavesMatchingFilesUntouchedAndRestoresEditedOnes)
{
    DataFolder data;
    People people(data.path());
    const Person p = someone("rita-0a0a", "Rita");
    people.home(p);
    const QString persona = data.agents() + "/person-rita-0a0a/persona.md";
    const QString settings = data.agents() + "/person-rita-0a0a/agent.json";
    // A time far in the past makes a rewrite visible, since writing the file again would give it a
    // current time even if the bytes were equal.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    for (const QString& path : {persona, settings}) {
        // setFileTime() works only on an open file, and ReadWrite opens it without emptying it, so
        // the contents still match.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    people.home(p);
    EXPECT_EQ(QFileInfo(persona).lastModified(), old);
    EXPECT_EQ(QFileInfo(settings).lastModified(), old);

    // Just one of the two files now differs. It is restored while agent.json keeps its 2001 time,
    // which shows that home() compares the files one by one.
    Files::writeAtomic(persona, "hand edit\n");
    people.home(p);
    EXPECT_EQ(Files::read(persona).value_or(""), People::personaText(p).toUtf8());
    EXPECT_EQ(QFileInfo(settings).lastModified(), old);
}

TEST(People, HomeRefusesAnIdThatCannotNameAFolder)
{
    DataFolder data;
    People people(data.path());
    // An empty folder name is how home() reports a refusal; it must return before it creates
    // anything.
    EXPECT_EQ(people.home(someone("../../x", "X")), "");
    EXPECT_EQ(people.home(someone("", "X")), "");
    EXPECT_TRUE(QDir(data.agents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(People, IdStemKeepsRunsOfLettersAndDigits)
{
    // Letters and digits are kept in lower case, and whatever lies between two runs becomes a
    // single hyphen, with none at either end: "  Bob   the  builder!! " gives bob, the and
    // builder. Spaces and an emoji together still make one hyphen, as in "zoë-lee". If no run is
    // left, the stem is "agent".
    const struct { const char* name; const char* stem; } cases[] = {
        {"Ana María", "ana-maría"},
        {"  Bob   the  builder!! ", "bob-the-builder"},
        {"R2-D2", "r2-d2"},
        {"!!!", "agent"},
        {"", "agent"},
        {"Ana Mari\u0301a", "ana-mari\u0301a"},  // a combining accent stays with its letter
        {"Zoë 😀 Lee", "zoë-lee"},
    };
    for (const auto& c : cases) EXPECT_EQ(People::idStem(QString::fromUtf8(c.name)), QString::fromUtf8(c.stem)) << c.name;
}

TEST(People, NewIDsAreTheStemAndFourHexDigitsAndNeverRepeat)
{
    DataFolder data;
    People people(data.path());
    // The anchors make the pattern cover the whole id, so a longer suffix or extra text fails too.
    const QRegularExpression shape(QStringLiteral("^ana-maría-[0-9a-f]{4}$"));
    QSet<QString> seen;
    // Nothing is saved between the calls, so the ids must be remembered in memory. Four hex digits
    // give 65536 suffixes, and 50 independent draws would repeat in roughly 2% of runs.
    for (int i = 0; i < 50; ++i) {
        const QString id = people.newID(QStringLiteral("Ana María"));
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
    }
}

TEST(People, NewIDDrawsAgainWhileTheFileOrTheAgentFolderExists)
{
    DataFolder data;
    // The file is named ann-aaaa while the record inside carries another id, so it is the file's
    // name that has to block the draw.
    data.person("ann-aaaa", DataFolder::personObject("other-id", "Not Ann"));
    // A folder without a person file blocks its id as well; otherwise a new person would move into
    // a folder left by someone else.
    QDir().mkpath(data.agents() + "/person-ann-bbbb");
    People people(data.path());
    // Traced: aaaa meets the file, bbbb meets the folder, cccc is free and is taken, and dddd is
    // not drawn.
    QStringList draws{"aaaa", "bbbb", "cccc", "dddd"};
    // The list is captured by reference, so the new draws assigned further down reach this same
    // function.
    people.setDrawForTesting([&](int width) {
        EXPECT_EQ(width, 4);
        return draws.takeFirst();
    });
    EXPECT_EQ(people.newID("Ann"), "ann-cccc");
    // An id given out once is not given out again.
    draws = QStringList{"cccc", "eeee"};
    // There is neither a file nor a folder for ann-cccc, so only the memory of the first call can
    // make newID() pass over cccc.
    EXPECT_EQ(people.newID("Ann"), "ann-eeee");
}

TEST(People, SaveWritesThePersonAndCarriesItIntoItsMissions)
{
    DataFolder data;
    // Three missions: one Ann leads, one where she holds a seat under an outdated name, and one
    // that belongs to Bob. The old model, effort and sources are there to be replaced.
    data.mission("mission-led", objectPeople(R"({"title":"Led","lead":"ann-1a2b","model":"haiku","effort":"low",
                                           "sources":{"reddit":["old"]}})"))
        .mission("mission-seat", objectPeople(R"({"title":"Seat","satellites":[
                    {"name":"Old name","person":"ann-1a2b","sources":{},"keep":"me"},
                    {"name":"Other","sources":{"web":["x"]}}]})"))
        .mission("mission-none", objectPeople(R"({"title":"None","lead":"bob-0000"})"))
        .agentFile("mission-led", "done", "paused\n");
    People people(data.path());
    // Kept as raw bytes, so that merely writing Bob's mission again in another layout would be
    // noticed.
    const QByteArray untouched = Files::read(data.agentDir("mission-none") + "/mission.json").value_or("");

    Person ann = someone("ann-1a2b", "Ann");
    ann.sources.hn = "agents";
    ann.model = "opus";
    ASSERT_TRUE(people.save(ann));

    const auto file = Json::readObject(data.peopleDir() + "/ann-1a2b.json");
    ASSERT_TRUE(file);
    // Decoding the file must give back an equal person, so no field may be lost or altered on the
    // way to disk.
    EXPECT_EQ(Person::decode(*file), ann);
    EXPECT_EQ(ids(people.all()), QStringList{"ann-1a2b"});
    // Saving also runs the step that makes the agent folder, so no separate home() call is needed.
    EXPECT_TRUE(QFileInfo::exists(data.agents() + "/person-ann-1a2b/persona.md"));

    // For a mission Ann leads, her sources and model replace the mission's own instead of being
    // merged with them: the old subreddit is gone.
    const Mission led = readMissionPeople(data, "mission-led");
    EXPECT_EQ(led.sources, ann.sources);
    EXPECT_EQ(led.model, "opus");
    EXPECT_FALSE(led.effort);  // the person has none, so the mission's goes
    EXPECT_EQ(TestFiles::readWord(data.agentDir("mission-led") + "/done"), "paused");  // state kept

    const Mission seat = readMissionPeople(data, "mission-seat");
    ASSERT_TRUE(seat.satellites);
    ASSERT_EQ(seat.satellites->size(), 2);
    // The seat is found by its person id, which is why "Old name" can become "Ann".
    EXPECT_EQ(seat.satellites->at(0).name, "Ann");
    EXPECT_EQ(seat.satellites->at(0).sources, ann.sources);
    EXPECT_EQ(seat.satellites->at(0).model, "opus");
    EXPECT_EQ(seat.satellites->at(0).person, "ann-1a2b");
    // A key the code does not know has to survive the rewrite of the seat.
    EXPECT_EQ(seat.satellites->at(0).unknown.value("keep").toString(), "me");
    EXPECT_EQ(seat.satellites->at(1).name, "Other");
    EXPECT_EQ(seat.satellites->at(1).sources.web, QStringList{"x"});

    EXPECT_EQ(Files::read(data.agentDir("mission-none") + "/mission.json").value_or(""), untouched);
    EXPECT_TRUE(TestHome::readLog().contains("people: saved ann-1a2b\n"));

    // The person, their persona and the missions they touch are the user's alone.
    auto modeOf = [](const QString& path) {
        // A failed stat gives -1, which matches no mode, so a missing file fails the check. The
        // mask keeps the permission and special bits and drops the file type.
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (const QString& path : {data.peopleDir() + "/ann-1a2b.json", data.agents() + "/person-ann-1a2b/persona.md",
                                data.agentDir("mission-led") + "/mission.json"})
        EXPECT_EQ(modeOf(path), 0600) << qPrintable(path);
    EXPECT_EQ(modeOf(data.agents() + "/person-ann-1a2b"), 0700);
}

TEST(People, AFailedSaveTouchesNoMissionAndSaysSo)
{
    DataFolder data;
    data.mission("mission-led", objectPeople(R"({"title":"Led","lead":"ann-1a2b","model":"haiku"})"));
    // A folder where the file should be: it can be neither read nor replaced.
    QDir().mkpath(data.peopleDir() + "/ann-1a2b.json");
    People people(data.path());
    // The log may already hold lines from before this point, so only what is added after this
    // offset is examined.
    const qsizetype logStart = TestHome::readLog().size();
    QSignalSpy changed(&people, &People::allChanged);
    Person ann = someone("ann-1a2b", "Ann");
    ann.model = "opus";
    EXPECT_FALSE(people.save(ann));
    // The person's file is written first and the missions follow only if that worked; otherwise a
    // mission would carry settings that no person file backs.
    EXPECT_EQ(readMissionPeople(data, "mission-led").model, "haiku");
    EXPECT_EQ(changed.count(), 0);
    const QString log = TestHome::readLog().mid(logStart);
    EXPECT_TRUE(log.contains("people: could not save ann-1a2b\n"));
    EXPECT_FALSE(log.contains("people: saved"));

    // The id is refused before a path is made from it. The file looked for next is where "../ann"
    // would have led.
    EXPECT_FALSE(people.save(someone("../ann", "Ann")));
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/ann.json"));
}

TEST(People, VacationIsWrittenAsLocalTimeAndCleared)
{
    DataFolder data;
    People people(data.path());
    const Person ann = someone("ann-1a2b", "Ann");
    // Ann was not saved before, so setVacation() must store the whole person and not just change
    // an existing record. The hour, minute and second are padded to two digits and no zone is
    // added.
    ASSERT_TRUE(people.setVacation(ann, QDateTime(QDate(2030, 7, 14), QTime(9, 5, 3))));
    EXPECT_EQ(people.person("ann-1a2b")->vacation, "2030-07-14T09:05:03");
    // Passes the person as People now holds them, with the vacation set, so that there is
    // something to clear.
    ASSERT_TRUE(people.setVacation(*people.person("ann-1a2b"), std::nullopt));
    EXPECT_FALSE(people.person("ann-1a2b")->vacation);
    // The key itself must be gone, not left empty. The fallback contains the word, so an
    // unreadable file fails the check instead of passing it.
    EXPECT_FALSE(Files::read(data.peopleDir() + "/ann-1a2b.json").value_or("vacation").contains("vacation"));
}

TEST(People, PersonForAContactFindsThePersonBehindIt)
{
    DataFolder data;
    data.person("ann-1a2b", DataFolder::personObject("ann-1a2b", "Ann"))
        .person("bob-0000", DataFolder::personObject("bob-0000", "Bob"))
        .mission("news", objectPeople(R"({"title":"News","lead":"bob-0000","satellites":[
                    {"name":"Lead","person":"ann-1a2b"},{"name":"Plain"}]})"))
        .mission("solo", objectPeople(R"({"title":"Solo"})"));
    People people(data.path());
    // Three forms of contact lead to a person: "person:" with an id, a mission's name for its
    // lead, and a mission and seat name joined by a slash. An empty id in a row means that nobody
    // is expected, as for a seat without a person or a mission without a lead.
    const struct { const char* contact; const char* id; } cases[] = {
        {"person:ann-1a2b", "ann-1a2b"},
        {"person:nobody", ""},
        {"news/Lead", "ann-1a2b"},
        {"news", "bob-0000"},
        {"news/Plain", ""},
        {"news/Missing", ""},
        {"solo", ""},
        {"gone/Lead", ""},
        {"mirel", ""},
        {"ann-1a2b", ""},  // a bare id is no contact
    };
    for (const auto& c : cases) {
        const auto p = people.personFor(QString::fromUtf8(c.contact));
        // A null QString equals an empty one, so "no person" matches the rows with an empty id.
        EXPECT_EQ(p ? p->id : QString(), QString::fromUtf8(c.id)) << c.contact;
    }
    EXPECT_EQ(people.person("ann-1a2b")->name, "Ann");
    // The id must match in full; the start of ann-1a2b is not enough.
    EXPECT_FALSE(people.person("ann"));
}

TEST(People, MissionsOfAPersonAreThoseItLeadsOrSitsOn)
{
    DataFolder data;
    // The last two missions are near misses: c-other has a lead whose id merely begins with ann-1
    // and a seat whose name, not its person, is ann-1, while d-archived differs from a-led in
    // being archived.
    data.mission("a-led", objectPeople(R"({"title":"A","lead":"ann-1"})"))
        .mission("b-seat", objectPeople(R"({"title":"B","satellites":[{"name":"x"},{"name":"Ann","person":"ann-1"}]})"))
        .mission("c-other", objectPeople(R"({"title":"C","lead":"ann-10","satellites":[{"name":"ann-1"}]})"))
        .mission("d-archived", objectPeople(R"({"title":"D","lead":"ann-1"})"))
        .agentFile("d-archived", "archived", "1.5");
    People people(data.path());
    QStringList found;
    for (const Agent& a : people.missions(someone("ann-1", "Ann"))) found << a.name;
    EXPECT_EQ(found, (QStringList{"a-led", "b-seat"}));
}

TEST(People, AssignAddsOneSeatAndTurnsTheMissionsOwnIntoASeatFirst)
{
    DataFolder data;
    // Ann already leads this mission and it has no seats yet; its model and sources sit on the
    // mission itself.
    data.mission("solo", objectPeople(R"({"title":"Solo","lead":"ann-1","model":"haiku","sources":{"reddit":["news"]}})"));
    People people(data.path());
    Person ann = someone("ann-1", "Ann");
    ann.sources.web = {"example.com"};
    ann.effort = "high";
    people.assign(ann, agentOf(data, "solo"));
    Mission m = readMissionPeople(data, "solo");
    ASSERT_TRUE(m.satellites);
    ASSERT_EQ(m.satellites->size(), 2);
    // The mission's own sources and model move into a first seat called "agent", tied to no
    // person, so that they stay beside Ann's instead of being lost when seats take over.
    EXPECT_EQ(m.satellites->at(0).name, "agent");
    EXPECT_EQ(m.satellites->at(0).sources.reddit, QStringList{"news"});
    EXPECT_EQ(m.satellites->at(0).model, "haiku");
    EXPECT_FALSE(m.satellites->at(0).person);
    EXPECT_EQ(m.satellites->at(1).name, "Ann");
    EXPECT_EQ(m.satellites->at(1).sources.web, QStringList{"example.com"});
    EXPECT_EQ(m.satellites->at(1).effort, "high");
    EXPECT_EQ(m.satellites->at(1).person, "ann-1");
    EXPECT_EQ(m.lead, "ann-1");  // a lead given a seat stays lead

    const QByteArray before = Files::read(data.agentDir("solo") + "/mission.json").value_or("");
    // Assigning someone who already has a seat must neither add a second one nor change the file,
    // and the join is logged once for both calls.
    people.assign(ann, agentOf(data, "solo"));
    EXPECT_EQ(Files::read(data.agentDir("solo") + "/mission.json").value_or(""), before);
    EXPECT_EQ(TestHome::readLog().count("people: ann-1 joins solo\n"), 1);
}

TEST(People, UnassignClearsTheLeadAndDropsTheSeats)
{
    DataFolder data;
    data.mission("only", objectPeople(R"({"title":"Only","lead":"ann-1","satellites":[{"name":"Ann","person":"ann-1"}]})"))
        .mission("shared", objectPeople(R"({"title":"Shared","satellites":[{"name":"agent"},{"name":"Ann","person":"ann-1"}]})"));
    People people(data.path());
    const Person ann = someone("ann-1", "Ann");
    people.unassign(ann, agentOf(data, "only"));
    people.unassign(ann, agentOf(data, "shared"));
    const Mission only = readMissionPeople(data, "only");
    EXPECT_FALSE(only.lead);
    // Dropping the last seat removes the whole list, not just its entry; the next check makes sure
    // that the key has left the file as well.
    EXPECT_FALSE(only.satellites);
    EXPECT_FALSE(Files::read(data.agentDir("only") + "/mission.json").value_or("satellites").contains("satellites"));
    const Mission shared = readMissionPeople(data, "shared");
    ASSERT_TRUE(shared.satellites);
    // The "agent" seat belongs to no person, so it stays, and the mission keeps its list even with
    // a single entry.
    ASSERT_EQ(shared.satellites->size(), 1);
    EXPECT_EQ(shared.satellites->at(0).name, "agent");
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains("people: ann-1 leaves only\n"));
    EXPECT_TRUE(log.contains("people: ann-1 leaves shared\n"));
}

TEST(People, DeleteTakesThePersonOffEveryMissionAndTrashesOnlyTheFile)
{
    FakeTrash trash;
    DataFolder data;
    data.person("ann-1", DataFolder::personObject("ann-1", "Ann"))
        .mission("led", objectPeople(R"({"title":"Led","lead":"ann-1"})"))
        .mission("seat", objectPeople(R"({"title":"Seat","satellites":[{"name":"Ann","person":"ann-1"},{"name":"x"}]})"));
    People people(data.path());
    ASSERT_TRUE(people.person("ann-1"));
    // Read before the deletion, to compare with what ends up in the bin.
    const QByteArray file = Files::read(data.peopleDir() + "/ann-1.json").value_or("");
    people.deletePerson(*people.person("ann-1"));
    // Exactly one path is expected: the agent folder must not be thrown away with the person, and
    // its persona is still in place at the end.
    EXPECT_EQ(trash.trashed, QStringList{data.peopleDir() + "/ann-1.json"});
    EXPECT_EQ(Files::read(trash.binPath(0)).value_or(""), file);
    EXPECT_FALSE(people.person("ann-1"));
    EXPECT_FALSE(readMissionPeople(data, "led").lead);
    // Only Ann's seat goes; the one named x remains.
    EXPECT_EQ(readMissionPeople(data, "seat").satellites->size(), 1);
    EXPECT_TRUE(QFileInfo::exists(data.agents() + "/person-ann-1/persona.md"));
}

TEST(People, DeleteGoesOnWhenTheTrashFails)
{
    FakeTrash trash;
    trash.failing = true;
    DataFolder data;
    data.person("ann-1", DataFolder::personObject("ann-1", "Ann"))
        .mission("led", objectPeople(R"({"title":"Led","lead":"ann-1"})"));
    People people(data.path());
    people.deletePerson(*people.person("ann-1"));
    // Leaving the missions does not depend on the file being moved, so the lead is cleared even
    // though the person stays.
    EXPECT_FALSE(readMissionPeople(data, "led").lead);
    EXPECT_TRUE(people.person("ann-1"));  // still there: the file could not be moved
    EXPECT_TRUE(TestHome::readLog().contains("people: could not move ann-1 to the Trash"));
}

// The people read ahead on another thread (their agent folders made there too) are
// taken by the next People made for the folder, which reads no file itself; one
// made after that reads the folder again.
TEST(People, AReadAheadIsTakenByTheNextPeopleWithoutReadingAgain)
{
    DataFolder data;
    data.person("b-2", DataFolder::personObject("b-2", "Bob")).person("a-1", DataFolder::personObject("a-1", "ann"));
    People::readAhead(data.path());
    // The work runs on another thread, so the persona files are the visible sign that it has got
    // through both people.
    const auto homed = [&] {
        return QFileInfo::exists(data.agents() + "/person-a-1/persona.md")
            && QFileInfo::exists(data.agents() + "/person-b-2/persona.md");
    };
    // Returns as soon as both files exist; the 30 seconds are only an upper limit for a slow
    // machine.
    ASSERT_TRUE(QTest::qWaitFor(homed, 30000));
    // With the files gone, the next People can know these two only from what was read ahead.
    for (const char* file : {"/a-1.json", "/b-2.json"}) ASSERT_TRUE(QFile::remove(data.peopleDir() + file));
    People taking(data.path());
    EXPECT_EQ(ids(taking.all()), (QStringList{"a-1", "b-2"}));
    // The read-ahead result was used up by the first object, so this one looks at the folder and
    // finds it empty.
    People reading(data.path());
    EXPECT_TRUE(reading.all().isEmpty());
}
