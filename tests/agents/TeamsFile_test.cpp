/*
 * Checks edits to the JSON file that maps team names to objectives. setObjective reads the whole
 * file, changes one team and writes the rest back, so most cases compare the complete content
 * before and after. If the existing content does not have the expected shape, it must refuse, log
 * the reason and leave the file untouched, since rewriting would lose what it could not
 * understand.
 */
#include "agents/TeamsFile.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// The exact entry setObjective is expected to write: an object with the objective and nothing
// else.
QJsonObject team(const QString& objective) { return {{"objective", objective}}; }
}  // namespace

TEST(TeamsFile, SetReplaceAndRemove)
{
    DataFolder data;
    const QString file = TeamsFile::path(data.path());
    // An empty team name is refused before anything is written, so not even an empty file appears.
    EXPECT_FALSE(TeamsFile::setObjective(file, "", "Ignored"));
    EXPECT_FALSE(QFile::exists(file));

    EXPECT_TRUE(TeamsFile::setObjective(file, "Research", "Watch competitors"));
    EXPECT_EQ(Files::read(file), Json::write(QJsonObject{{"Research", team("Watch competitors")}}));

    Files::writeAtomic(file, Json::write(QJsonObject{{"Research", QJsonObject{{"objective", "old"}, {"lead", "ana"}}},
                                                     {"Ops", team("Keep it running")}}));
    // The entry is replaced as a whole: "lead" disappears with the old objective, while the Ops
    // team is kept.
    EXPECT_TRUE(TeamsFile::setObjective(file, "Research", "Read papers"));
    EXPECT_EQ(Json::readObject(file), (QJsonObject{{"Research", team("Read papers")}, {"Ops", team("Keep it running")}}));

    const QByteArray before = *Files::read(file);
    EXPECT_FALSE(TeamsFile::setObjective(file, "", ""));
    EXPECT_EQ(Files::read(file), before);

    // An empty objective removes the team instead of storing an empty text.
    EXPECT_TRUE(TeamsFile::setObjective(file, "Research", ""));
    EXPECT_EQ(Files::read(file), Json::write(QJsonObject{{"Ops", team("Keep it running")}}));
}

// A file holding only a line break is not valid JSON, but it has nothing to lose, so it is treated
// as having no teams.
TEST(TeamsFile, EmptyFileHoldsNoTeamsYet)
{
    DataFolder data;
    const QString file = TeamsFile::path(data.path());
    Files::writeAtomic(file, "\n");
    EXPECT_TRUE(TeamsFile::setObjective(file, "Ops", "Ship"));
    EXPECT_EQ(Json::readObject(file), QJsonObject({{"Ops", team("Ship")}}));
}

TEST(TeamsFile, FileOfAnotherShapeIsLeftAlone)
{
    // In order: not an object, a team that is not an object, a team field that is not text, JSON
    // cut short, and bytes that are not UTF-8.
    const QByteArray shapes[] = {
        "[]",
        "{\"Research\": 3}",
        "{\"Research\": {\"objective\": \"x\", \"size\": 3}}",
        "{\"Research\": ",
        "\xff\xfe",
    };
    for (const QByteArray& bytes : shapes) {
        DataFolder data;
        const QString file = TeamsFile::path(data.path());
        Files::writeAtomic(file, bytes);
        EXPECT_FALSE(TeamsFile::setObjective(file, "Ops", "Ship")) << bytes.toStdString();
        EXPECT_EQ(Files::read(file), bytes);
    }
    // One message for each of the five shapes above.
    EXPECT_EQ(TestHome::readLog().count("does not hold team objectives; left as it is\n"), 5);

    DataFolder data;
    const QString pipe = TeamsFile::path(data.path());
    // A named pipe exists but is no regular file, and opening one for reading normally blocks
    // until a writer appears. The call has to return with a failure and must not put a regular
    // file in its place.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(TeamsFile::setObjective(pipe, "Ops", "Ship"));
    EXPECT_FALSE(Files::isFile(pipe));
    EXPECT_TRUE(TestHome::readLog().contains(" teams: could not read " + pipe + ": "));
}

TEST(TeamsFile, Shape)
{
    EXPECT_TRUE(TeamsFile::holdsTeams({}));
    // A team without an objective still fits the shape; a null objective does not, because a field
    // that is present must be text.
    EXPECT_TRUE(TeamsFile::holdsTeams({{"A", team("x")}, {"B", QJsonObject{}}}));
    EXPECT_FALSE(TeamsFile::holdsTeams({{"A", "x"}}));
    EXPECT_FALSE(TeamsFile::holdsTeams({{"A", QJsonObject{{"objective", QJsonValue::Null}}}}));
}
