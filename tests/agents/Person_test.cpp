/*
 * Checks how a Person is read from JSON bytes and written back, and what it works out from its
 * fields: absence, tint and whether an ID is usable. The decoding cases form one table run through
 * a single parameterised test, where a case either brings checks for the decoded value or brings
 * none and must be refused with a reason. The other tests build or decode a Person directly and
 * look at key order, at unknown keys carried through a rewrite, and at results under a clock the
 * test sets. Several cases splice extra members into the same minimal JSON object, which holds
 * just the required keys.
 */
#include "agents/Person.h"
#include "base/Json.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The extra text goes in just before the closing brace, so it must begin with a comma:
// full(",\"color\":3") ends in "created":1.5,"color":3}.
QByteArray full(const char* extra = "")
{
    return QByteArray(R"({"id":"ann-1a2b","name":"Ann","role":"","about":"","instructions":"","sources":{},"created":1.5)")
           + extra + "}";
}

// The top-level keys of written bytes in the order they appear.
QStringList personKeyOrder(const QByteArray& bytes)
{
    QStringList keys;
    // Relies on top-level keys being indented by exactly four spaces; a nested key is indented
    // deeper, so its fifth character is a space and not a quote. In a line that starts with four
    // spaces and "name", the key begins at 5 and the next quote is at 9, so four characters are
    // taken.
    for (const QByteArray& line : bytes.split('\n'))
        if (line.startsWith("    \"")) keys << QString::fromUtf8(line.mid(5, line.indexOf('"', 5) - 5));
    return keys;
}

struct PersonDecodeCase {
    const char* name;
    QByteArray json;
    std::function<void(const Person&)> check;  // empty: the file must fail
};

// GoogleTest finds this by the argument's namespace and shows the case's name in its messages,
// instead of dumping the bytes of the struct.
void PrintTo(const PersonDecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PersonDecode : public testing::TestWithParam<PersonDecodeCase> {};

}  // namespace

TEST_P(PersonDecode, Reads)
{
    const PersonDecodeCase& c = GetParam();
    QString why;
    const auto p = Person::decode(c.json, &why);
    // A case built with {} holds an empty function, which tests as false and so selects the
    // failing branch.
    if (!c.check) {
        EXPECT_FALSE(p) << "decoded although it should fail";
        EXPECT_FALSE(why.isEmpty());
        return;
    }
    // Must be an ASSERT: the check dereferences the result, which is undefined for an empty
    // optional.
    ASSERT_TRUE(p) << why.toStdString();
    c.check(*p);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PersonDecode,
    testing::Values(
        PersonDecodeCase{"requiredOnly", full(),
                   [](const Person& p) {
                       EXPECT_EQ(p.id, "ann-1a2b");
                       EXPECT_EQ(p.name, "Ann");
                       EXPECT_EQ(p.created, 1.5);
                       EXPECT_EQ(p.sources, Mission::Sources());  // an empty object reads as the empty sources
                       EXPECT_FALSE(p.model || p.effort || p.voice || p.toolsOff || p.color || p.sayAs || p.vacation);
                   }},
        PersonDecodeCase{"everyOptional",
                   full(R"(,"model":"opus","effort":"high","voice":"bm_lewis","toolsOff":["WebFetch"],)"
                        R"("color":"teal","sayAs":"ann-ah","vacation":"")"),
                   [](const Person& p) {
                       EXPECT_EQ(p.model, "opus");
                       EXPECT_EQ(p.effort, "high");
                       EXPECT_EQ(p.voice, "bm_lewis");
                       EXPECT_EQ(p.toolsOff, QStringList{"WebFetch"});
                       EXPECT_EQ(p.color, "teal");
                       EXPECT_EQ(p.sayAs, "ann-ah");
                       // Present but empty is not the same as absent. An absent optional would not
                       // compare equal to "", so this also proves that the key was kept; away()
                       // gives the two different meanings.
                       EXPECT_EQ(p.vacation, "");
                   }},
        PersonDecodeCase{"nullOptionalIsAbsent", full(R"(,"model":null,"toolsOff":null)"),
                   [](const Person& p) { EXPECT_FALSE(p.model || p.toolsOff); }},
        PersonDecodeCase{"wholeCreated", R"({"id":"a","name":"A","role":"","about":"","instructions":"","sources":{"mine":false},"created":3})",
                   [](const Person& p) {
                       // A number written without a fraction has to be accepted too, as the same
                       // double.
                       EXPECT_EQ(p.created, 3.0);
                       EXPECT_EQ(p.sources.mine, false);
                   }},
        PersonDecodeCase{"withoutCreated", R"({"id":"a","name":"A","role":"","about":"","instructions":"","sources":{}})", {}},
        PersonDecodeCase{"withoutSources", R"({"id":"a","name":"A","role":"","about":"","instructions":"","created":1})", {}},
        PersonDecodeCase{"withoutRole", R"({"id":"a","name":"A","about":"","instructions":"","sources":{},"created":1})", {}},
        PersonDecodeCase{"nullName", R"({"id":"a","name":null,"role":"","about":"","instructions":"","sources":{},"created":1})", {}},
        PersonDecodeCase{"createdAsText", R"({"id":"a","name":"A","role":"","about":"","instructions":"","sources":{},"created":"1"})", {}},
        PersonDecodeCase{"sourcesOfWrongType", full(R"(,"x":1)").replace(R"("sources":{})", R"("sources":{"reddit":"news"})"), {}},
        PersonDecodeCase{"toolsOffNotTexts", full(R"(,"toolsOff":[1])"), {}},
        PersonDecodeCase{"colorNotText", full(R"(,"color":3)"), {}},
        PersonDecodeCase{"notAnObject", "[1]", {}}));

TEST(Person, WritesSortedKeysWithoutAbsentOnesAndReadsBackEqual)
{
    Person p;
    p.id = QStringLiteral("ann-1a2b");
    p.name = QStringLiteral("Ann");
    p.sources.reddit = {QStringLiteral("news")};
    p.model = QStringLiteral("opus");
    // A quarter has an exact binary form, so the comparison after reading back needs no tolerance.
    p.created = 712345678.25;
    p.voice = QStringLiteral("af_heart");
    p.toolsOff = QStringList{QStringLiteral("WebFetch"), QStringLiteral("WebSearch")};
    p.color = QStringLiteral("red");
    p.sayAs = QStringLiteral("an");
    p.vacation = QStringLiteral("2030-01-02T03:04:05");
    const QByteArray bytes = p.encode();
    // The keys about, instructions and role were never set, yet they are written because they are
    // required. Of the optional ones, effort alone is unset and alone is left out.
    EXPECT_EQ(personKeyOrder(bytes), (QStringList{"about", "color", "created", "id", "instructions", "model", "name", "role",
                                            "sayAs", "sources", "toolsOff", "vacation", "voice"}));
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_FALSE(bytes.contains("effort"));
    const auto back = Person::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
}

TEST(Person, KeepsKeysItDoesNotKnow)
{
    // The extra text brings a second sources key, so the empty one from full() is cut out. The
    // search text ends in "{}," and therefore cannot match the sources that hold "future".
    const auto p = Person::decode(full(R"(,"pet":"cat","sources":{"future":[1]})").replace(R"("sources":{},)", ""));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->unknown.value("pet").toString(), "cat");
    const QJsonObject written = p->toJson();
    EXPECT_EQ(written.value("pet").toString(), "cat");
    // Unknown keys are kept inside sources as well, not just at the top level.
    EXPECT_EQ(written.value("sources").toObject().value("future").toArray().size(), 1);
    // A key the engine added to the file since it was read survives too, and a known key is never taken from it.
    const QJsonObject onDisk{{"late", true}, {"name", "Old"}};
    const QJsonObject again = p->toJson(onDisk);
    EXPECT_TRUE(again.value("late").toBool());
    EXPECT_EQ(again.value("name").toString(), "Ann");
}

TEST(Person, AwayFollowsTheVacation)
{
    // away() takes no time argument, so the clock has to be set before it is called. Noon on 1
    // June 2025 is the moment the cases below are measured against.
    FakeClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    // Three outcomes are possible: not away, away without an end (empty text), and away until a
    // time still to come. Text that is no valid time, such as month 13, counts as not away rather
    // than as away without an end.
    struct Case {
        std::optional<QString> vacation;
        bool away;
        std::optional<QDateTime> until;
    } cases[] = {
        {std::nullopt, false, std::nullopt},
        {QStringLiteral(""), true, std::nullopt},
        {QStringLiteral("2025-06-02T08:30:00"), true, QDateTime(QDate(2025, 6, 2), QTime(8, 30))},
        {QStringLiteral("2025-06-01T12:00:00"), false, std::nullopt},  // now: over
        {QStringLiteral("2025-05-01T00:00:00"), false, std::nullopt},
        {QStringLiteral("2024-13-40T00:00:00"), false, std::nullopt},
        {QStringLiteral("soon"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        Person p;
        p.vacation = c.vacation;
        const auto away = p.away();
        EXPECT_EQ(bool(away), c.away) << c.vacation.value_or("(none)").toStdString();
        if (away) {
            EXPECT_EQ(away->until, c.until) << c.vacation->toStdString();
        }
    }
}

TEST(Person, TintIsTheNamedColourElseTheMemberColour)
{
    const auto colors = Person::colors(Palette::Tone::light);
    QStringList names;
    for (const auto& s : colors) names << s.name;
    // The lists are compared position by position, so the order of the colours is checked along
    // with their names.
    EXPECT_EQ(names, (QStringList{"blue", "teal", "green", "yellow", "orange", "red", "pink", "purple", "indigo", "gray"}));
    for (const auto& s : colors) EXPECT_TRUE(s.color.isValid()) << s.name.toStdString();

    Person p;
    p.color = QStringLiteral("teal");
    EXPECT_EQ(p.tint(Palette::Tone::light), Palette::system(Palette::System::teal, Palette::Tone::light));
    // An unknown name must give the same colour as having no name at all, not an invalid one.
    p.color = QStringLiteral("chartreuse");
    EXPECT_EQ(p.tint(Palette::Tone::light), Palette::member(Palette::Tone::light));
    p.color.reset();
    EXPECT_EQ(p.tint(Palette::Tone::dark), Palette::member(Palette::Tone::dark));
}

TEST(Person, UsableIDsNameNothingOutsideTheirFolder)
{
    // One of the names has a letter outside ASCII, hence the conversion from UTF-8.
    for (const char* good : {"ann-1a2b", "ana-maría-00ff", "a.b", "agent-0000"})
        EXPECT_TRUE(Person::usableID(QString::fromUtf8(good))) << good;
    // Refused are the empty name, path separators and a leading dot. The name a.b passes above, so
    // a dot is refused for where it stands, not for being there.
    for (const char* bad : {"", "../x", "a/b", ".hidden", ".", ".."})
        EXPECT_FALSE(Person::usableID(QString::fromUtf8(bad))) << bad;
    // The null character is joined in as a QChar because a plain C string would end at it, leaving
    // just "a", a name with nothing wrong in it.
    EXPECT_FALSE(Person::usableID(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}
