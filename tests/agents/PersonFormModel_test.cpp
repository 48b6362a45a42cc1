/*
 * Checks the form model used to create and edit a person. Its Fields hold what is typed or
 * switched: fill() copies a person in, the setters change it, and save() turns it back into a
 * Person, stores that through People and then joins the chosen missions. Saving without a person
 * creates one with a new id, while saving with one keeps that person's id and what the form does
 * not show. The tests also pin down the tool groups behind the switches, the voice list and the
 * preview.
 */
#include "agents/PersonFormModel.h"
#include "agents/AbilityGroup.h"
#include "agents/People.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Fields = PersonFormModel::Fields;

// The result is a reference, so the fallback is static and outlives the call. An unknown id gives
// a group with no tools.
const AbilityGroup& group(const QString& id)
{
    for (const AbilityGroup& g : AbilityGroup::all())
        if (g.id == id) return g;
    static const AbilityGroup none;
    return none;
}

// Mixes values the form shows with ones it must carry along unseen: created, vacation, mine, track
// and the unknown key pet. Voice, colour, effort and toolsOff stay unset so that the form's
// defaults come into play.
Person stored()
{
    Person p;
    p.id = "ann-1a2b";
    p.name = "Ann";
    p.role = "Scout";
    p.about = "Curious";
    p.instructions = "Be brief";
    p.sources.reddit = {"ClaudeAI", "LocalLLaMA"};
    p.sources.hn = "agents";
    p.sources.web = {"a.com"};
    p.sources.mine = true;
    p.sources.track = QStringList{"9400"};
    p.model = "opus";
    // A quarter has an exact binary form, so this value can be compared for equality after a trip
    // through JSON.
    p.created = 700000000.25;
    p.vacation = "2030-01-01T00:00:00";
    p.unknown.insert("pet", "cat");
    return p;
}

}  // namespace

TEST(PersonFormModel, ANewFormStartsBlankInBlueWithEveryToolOn)
{
    PersonFormModel f;
    EXPECT_EQ(f.fields(), Fields());
    EXPECT_EQ(f.fields().color, "blue");
    EXPECT_EQ(f.fields().voice, "af_heart");
    // Fields record the tools that are off, so an empty set means that every group is on.
    for (const AbilityGroup& g : AbilityGroup::all()) EXPECT_TRUE(f.groupOn(g)) << g.id.toStdString();
    EXPECT_EQ(PersonFormModel::title(std::nullopt), "New agent");
    EXPECT_EQ(PersonFormModel::title(stored()), "Edit Ann");
    const auto avatar = f.preview();
    // Without a name there is no initial to draw, so the avatar falls back to an icon.
    EXPECT_FALSE(avatar.letter);
    EXPECT_EQ(avatar.text, "person.fill");
    EXPECT_EQ(avatar.color, Person::colors().first().color);
    EXPECT_FALSE(f.canSave());
    // A name made only of blanks counts as no name.
    f.setText(&Fields::name, " \t ");
    EXPECT_FALSE(f.canSave());
}

TEST(PersonFormModel, FillCopiesThePersonOnceAndKeepsTyping)
{
    PersonFormModel f;
    // Filling with no person leaves the defaults and does not use up the one fill that counts: the
    // call with p below still takes effect.
    f.fill(std::nullopt);
    EXPECT_EQ(f.fields(), Fields());
    Person p = stored();
    p.toolsOff = QStringList{"WebFetch", "mcp__vesk-mac__mail_draft"};
    p.voice = "bm_lewis";
    p.color = "chartreuse";
    p.sayAs = "ahn";
    f.fill(p);
    const Fields& got = f.fields();
    EXPECT_EQ(got.name, "Ann");
    EXPECT_EQ(got.role, "Scout");
    EXPECT_EQ(got.reddit, "ClaudeAI, LocalLLaMA");
    EXPECT_EQ(got.hn, "agents");
    EXPECT_EQ(got.web, "a.com");
    EXPECT_EQ(got.model, "opus");
    // A setting the person lacks appears as empty text.
    EXPECT_EQ(got.effort, "");
    EXPECT_EQ(got.voice, "bm_lewis");
    // The unknown name is kept as it is, though the preview cannot use it, so that saving does not
    // replace it.
    EXPECT_EQ(got.color, "chartreuse");
    EXPECT_EQ(got.sayAs, "ahn");
    EXPECT_EQ(got.off, (QSet<QString>{"WebFetch", "mcp__vesk-mac__mail_draft"}));
    EXPECT_TRUE(got.assign.isEmpty());
    // An unknown colour rings no swatch and draws the avatar in blue.
    EXPECT_EQ(f.preview().color, Person::colors().first().color);

    f.setText(&Fields::name, "Annie");
    // A second fill is ignored, otherwise it would overwrite what has been typed since the first.
    f.fill(p);
    EXPECT_EQ(f.fields().name, "Annie");

    // A person without a voice or colour shows the same defaults as a new form.
    PersonFormModel plain;
    plain.fill(stored());
    EXPECT_EQ(plain.fields().voice, "af_heart");
    EXPECT_EQ(plain.fields().color, "blue");
    EXPECT_TRUE(plain.fields().off.isEmpty());
}

TEST(PersonFormModel, SwitchesTurnWholeToolGroups)
{
    PersonFormModel f;
    Fields fields;
    // One of the four mail tools is off and the group still counts as on; it is off only once all
    // its tools are.
    fields.off = {"mcp__vesk-mac__mail_draft"};
    f.setFields(fields);
    EXPECT_TRUE(f.groupOn(group("mail")));
    f.setGroupOn(group("mail"), false);
    EXPECT_EQ(f.fields().off, (QSet<QString>{"mcp__vesk-mac__mail_recent", "mcp__vesk-mac__mail_read",
                                             "mcp__vesk-mac__mail_search", "mcp__vesk-mac__mail_draft"}));
    EXPECT_FALSE(f.groupOn(group("mail")));
    // Switching on clears all four, including the draft tool that was off on its own at the start.
    f.setGroupOn(group("mail"), true);
    EXPECT_TRUE(f.fields().off.isEmpty());

    QSignalSpy changed(&f, &PersonFormModel::changed);
    f.setGroupOn(group("web"), true);  // already on: nothing changes
    EXPECT_EQ(changed.count(), 0);
}

TEST(PersonFormModel, AbilityGroupsAreTheEightInOrder)
{
    QStringList ids;
    int tools = 0;
    for (const AbilityGroup& g : AbilityGroup::all()) {
        ids << g.id;
        tools += int(g.tools.size());
        EXPECT_FALSE(g.title.isEmpty() || g.detail.isEmpty());
    }
    EXPECT_EQ(ids, (QStringList{"web", "feeds", "weather", "location", "calendar", "mail", "packages", "memory"}));
    // The total is 18, so adding or removing a tool in a group means changing this sum.
    EXPECT_EQ(tools, 2 + 2 + 1 + 2 + 2 + 4 + 1 + 4);
    EXPECT_EQ(group("memory").tools, (QStringList{"mcp__vesk-memory__remember", "mcp__vesk-memory__recall",
                                                  "mcp__vesk-memory__rewrite_memory", "mcp__vesk-memory__say_name"}));
}

TEST(PersonFormModel, ListReadsCommaSeparatedEntries)
{
    // Text is split at commas, trimmed, freed of "r/", and dropped if nothing is left. In the
    // fourth row "r/" becomes empty and vanishes with the blank entries, and "x/r/y" becomes
    // "x/y", because the prefix is removed wherever it stands in an entry.
    const struct { const char* text; QStringList list; } cases[] = {
        {"", {}},
        {"ClaudeAI, LocalLLaMA", {"ClaudeAI", "LocalLLaMA"}},
        {"r/news, r/apple , , hn", {"news", "apple", "hn"}},
        {"\tr/ , ,, x/r/y", {"x/y"}},
        {"a,b,", {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(PersonFormModel::list(QString::fromUtf8(c.text)), c.list) << c.text;
}

TEST(PersonFormModel, SampleAndAvatarFollowTheTypedName)
{
    PersonFormModel f;
    EXPECT_EQ(f.sample().text, "Hi, I'm your new agent. This is how I sound.");
    EXPECT_FALSE(f.sample().sayAs);
    Fields fields;
    fields.name = "  scout";
    fields.sayAs = " skowt ";
    fields.voice = "am_puck";
    fields.color = "green";
    f.setFields(fields);
    EXPECT_EQ(f.sample().text, "Hi, I'm scout. This is how I sound.");
    EXPECT_EQ(f.sample().voice, "am_puck");
    // Pairs the written name with its spoken form, both trimmed, so the name matches the one in
    // the sample text.
    EXPECT_EQ(f.sample().sayAs, std::make_pair(QStringLiteral("scout"), QStringLiteral("skowt")));
    const auto avatar = f.preview();
    EXPECT_TRUE(avatar.letter);
    // The initial comes from the trimmed name and is made a capital.
    EXPECT_EQ(avatar.text, "S");
    EXPECT_EQ(avatar.color, Palette::system(Palette::System::green));
}

TEST(PersonFormModel, VoicesAreTheTenWithTheirLabels)
{
    EXPECT_EQ(PersonFormModel::voices().size(), 10);
    EXPECT_EQ(PersonFormModel::voices().first(), "af_heart");
    // The two letters before the underscore give the label: a or b for American or British, f or m
    // for female or male. Ids without a prefix of that shape come back unchanged, as the last two
    // checks show.
    EXPECT_EQ(PersonFormModel::voiceLabel("af_heart"), "Heart, American female");
    EXPECT_EQ(PersonFormModel::voiceLabel("bm_lewis"), "Lewis, British male");
    EXPECT_EQ(PersonFormModel::voiceLabel("heart"), "heart");
    EXPECT_EQ(PersonFormModel::voiceLabel("abc_heart"), "abc_heart");
}

TEST(PersonFormModel, SavingANewPersonWritesTheExpectedRecord)
{
    // Stops the clock, so that the created value expected below can be worked out from the same
    // moment.
    FakeClock clock(QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6)));
    DataFolder data;
    People people(data.path());
    PersonFormModel f;
    Fields fields;
    // Only the name is trimmed on saving; the blanks around the role and the newline after the
    // about text are kept.
    fields.name = "  scout\t";
    fields.role = " Researcher ";
    fields.about = "Curious\n";
    fields.reddit = "r/ClaudeAI, LocalLLaMA";
    // Blank HN text leaves its key out of the record, whereas an empty web field is written as an
    // empty list.
    fields.hn = "   ";
    fields.web = "";
    fields.sayAs = "";
    fields.voice = "bf_emma";
    fields.color = "purple";
    f.setFields(fields);
    f.setGroupOn(group("memory"), false);
    f.setGroupOn(group("web"), false);

    const auto saved = f.save(std::nullopt, people, {});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->id.startsWith("scout-"));
    const QByteArray bytes = Files::read(data.peopleDir() + "/" + saved->id + ".json").value_or("");
    // The id has a drawn suffix, so it is taken from the result. The off tools are listed sorted,
    // capitals first, whatever order the groups were switched in.
    const QJsonObject expected{
        {"id", saved->id},
        {"name", "scout"},
        {"role", " Researcher "},
        {"about", "Curious\n"},
        {"instructions", ""},
        {"sources", QJsonObject{{"reddit", QJsonArray{"ClaudeAI", "LocalLLaMA"}}, {"web", QJsonArray{}}}},
        {"created", double(clock.now().toMSecsSinceEpoch()) / 1000.0},
        {"voice", "bf_emma"},
        {"color", "purple"},
        {"toolsOff", QJsonArray{"WebFetch", "WebSearch", "mcp__vesk-memory__recall", "mcp__vesk-memory__remember",
                                "mcp__vesk-memory__rewrite_memory", "mcp__vesk-memory__say_name"}},
    };
    // Comparing all the bytes also proves what is absent: no hn, sayAs, model, effort or vacation
    // key.
    EXPECT_EQ(bytes, Json::write(expected));
}

TEST(PersonFormModel, SavingAnEditKeepsWhatTheFormDoesNotShow)
{
    DataFolder data;
    People people(data.path());
    Person p = stored();
    // One tool belongs to the mail group and one to no group, so switching mail on must remove
    // just the first.
    p.toolsOff = QStringList{"mcp__other__tool", "mcp__vesk-mac__mail_draft"};
    p.color = "chartreuse";
    ASSERT_TRUE(people.save(p));

    PersonFormModel f;
    f.fill(p);
    f.setGroupOn(group("mail"), true);
    f.setText(&Fields::hn, "");
    const auto saved = f.save(p, people, {});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, "ann-1a2b");
    EXPECT_EQ(saved->created, 700000000.25);
    EXPECT_EQ(saved->vacation, "2030-01-01T00:00:00");
    EXPECT_EQ(saved->sources.mine, true);
    EXPECT_EQ(saved->sources.track, QStringList{"9400"});
    EXPECT_FALSE(saved->sources.hn);
    EXPECT_EQ(saved->color, "chartreuse");
    // The stored person had no voice; saving writes the default that the form was showing.
    EXPECT_EQ(saved->voice, "af_heart");
    EXPECT_EQ(saved->toolsOff, QStringList{"mcp__other__tool"});  // a tool no switch covers survives
    const auto file = Json::readObject(data.peopleDir() + "/ann-1a2b.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->value("pet").toString(), "cat");
    EXPECT_EQ(Person::decode(*file), saved);

    // Without any switched-off tool, no toolsOff is written.
    PersonFormModel g;
    g.fill(*saved);
    // Works on a copy of the fields and hands it back whole. Clearing the set also drops the tool
    // that no switch could reach.
    g.setFields([&] { Fields x = g.fields(); x.off.clear(); return x; }());
    const auto cleared = g.save(*saved, people, {});
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->toolsOff);
    EXPECT_FALSE(Files::read(data.peopleDir() + "/ann-1a2b.json").value_or("toolsOff").contains("toolsOff"));
}

TEST(PersonFormModel, ANewPersonJoinsTheChosenMissionsAndAFailedSaveJoinsNone)
{
    DataFolder data;
    data.mission("a", QJsonObject{{"title", "A"}}).mission("b", QJsonObject{{"title", "B"}});
    People people(data.path());
    const QList<Agent> missions = people.store().allMissions();
    ASSERT_EQ(missions.size(), 2);

    PersonFormModel f;
    f.setText(&Fields::name, "Rita");
    f.setAssigned("b", true);
    // A fixed draw makes the new id known in advance, so a folder can be put where its file
    // belongs and block the write.
    people.setDrawForTesting([](int) { return QStringLiteral("0f0f"); });
    QDir().mkpath(data.peopleDir() + "/rita-0f0f.json");
    QString problem;
    EXPECT_FALSE(f.save(std::nullopt, people, missions, &problem));
    EXPECT_FALSE(problem.isEmpty());
    // Joining comes after the person is stored, so a failed save must leave the chosen mission
    // without a seat for someone who does not exist.
    EXPECT_FALSE(Mission::read(data.agentDir("b") + "/mission.json")->satellites);

    QDir().rmdir(data.peopleDir() + "/rita-0f0f.json");
    people.setDrawForTesting({});
    // The same form is saved again: its name and chosen mission outlast the failure, so nothing
    // has to be entered twice.
    const auto saved = f.save(std::nullopt, people, missions, &problem);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(Mission::read(data.agentDir("a") + "/mission.json")->satellites);
    const auto b = Mission::read(data.agentDir("b") + "/mission.json");
    ASSERT_TRUE(b && b->satellites);
    // The person's seat is looked for at the end, because a mission's own work may be turned into
    // a seat ahead of it.
    EXPECT_EQ(b->satellites->last().person, saved->id);
}

// The tools' rows the form shows.
TEST(AbilityGroup, TheRowsNameThisComputerAndItsOwnServices)
{
    // What the rows say on Linux: no other platform's machine or frameworks.
    const QRegularExpression foreign("\\bMac\\b|Apple|EventKit|MapKit|Core Location");
    // "Mac" must stand as a whole word to count, while the other names are caught anywhere in the
    // text.
    for (const AbilityGroup& g : AbilityGroup::all()) {
        EXPECT_FALSE(foreign.match(g.title).hasMatch()) << g.title.toStdString();
        EXPECT_FALSE(foreign.match(g.detail).hasMatch()) << g.detail.toStdString();
    }
    const auto detail = [](const char* id) {
        for (const AbilityGroup& g : AbilityGroup::all())
            if (g.id == id) return g.detail;
        // An unknown id gives empty text, so a renamed group fails the comparisons below.
        return QString();
    };
    EXPECT_EQ(detail("location"), "Your location (GeoClue) and map search: places nearby, travel times.");
    EXPECT_EQ(detail("calendar"), "Reads the calendars on this computer: events, free time.");
}
