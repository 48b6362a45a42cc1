// The status sheet's model: where each length ends (local calendar midnights,
// also across the clock changes of Europe/Paris, the zone the tests run in),
// how a present status opens, and what Save and Clear Status store for a
// mission's agent (its `done` marker) and for a person (its `vacation` field).
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "base/Json.h"
#include "profiles/StatusSheetModel.h"
#include "profiles/StatusFixture.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/ReadWord.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using Length = StatusSheetModel::Length;

using StatusFixture::local;

std::optional<QString> shown(const std::optional<QDateTime>& end)
{
    if (!end) return std::nullopt;
    return end->toString(Qt::ISODate);
}

}  // namespace

TEST(StatusSheetModel, TheTestsRunInAZoneWithClockChanges)
{
    // Each case below leans on it.
    EXPECT_EQ(local("2026-03-29T01:00:00").secsTo(local("2026-03-29T03:00:00")), 3600);
}

TEST(StatusSheetModel, EachLengthEndsOnALocalMidnight)
{
    const struct {
        const char* name;
        const char* now;
        Length length;
        const char* chosen;  // the date picker's value, for Length::date
        std::optional<QString> until;
        qint64 seconds;  // from now to the end
    } cases[] = {
        {"until cleared", "2026-03-10T15:00:00", Length::untilBack, nullptr, std::nullopt, 0},
        {"today at 23:59", "2026-03-10T23:59:00", Length::today, nullptr, "2026-03-11T00:00:00", 60},
        {"today at midnight", "2026-03-10T00:00:00", Length::today, nullptr, "2026-03-11T00:00:00", 86400},
        {"this week on a Monday", "2026-03-09T10:00:00", Length::week, nullptr, "2026-03-16T00:00:00", 6 * 86400 + 14 * 3600},
        {"a chosen date at 15:00", "2026-03-10T09:00:00", Length::date, "2026-03-20T15:00:00", "2026-03-20T00:00:00",
         9 * 86400 + 15 * 3600},
        // Spring forward on 29 March: the week is an hour short, still ending at midnight.
        {"a week over the spring change", "2026-03-25T12:00:00", Length::week, nullptr, "2026-04-01T00:00:00",
         6 * 86400 + 12 * 3600 - 3600},
        {"today on the spring change", "2026-03-29T12:00:00", Length::today, nullptr, "2026-03-30T00:00:00", 12 * 3600},
        // Fall back on 25 October: the day of the change has 25 hours.
        {"today before the autumn change", "2026-10-25T00:30:00", Length::today, nullptr, "2026-10-26T00:00:00",
         23 * 3600 + 1800 + 3600},
        {"a chosen date over the autumn change", "2026-10-20T08:00:00", Length::date, "2026-10-30T23:00:00",
         "2026-10-30T00:00:00", 9 * 86400 + 16 * 3600 + 3600},
    };
    for (const auto& c : cases) {
        FakeClock clock(local(c.now));
        StatusSheetModel m;
        m.setLength(c.length);
        if (c.chosen) m.setDate(local(c.chosen));
        EXPECT_EQ(shown(m.until()), c.until) << c.name;
        if (c.until) {
            EXPECT_EQ(local(c.now).secsTo(*m.until()), c.seconds) << c.name;
        }
    }
}

TEST(StatusSheetModel, StartsUnpickedUntilClearedOnTheDayThreeDaysOn)
{
    FakeClock clock(local("2026-03-27T18:30:00"));
    StatusSheetModel m;
    EXPECT_FALSE(m.picked());
    EXPECT_FALSE(m.canSave());
    EXPECT_EQ(m.length(), Length::untilBack);
    // Three calendar days, over the spring change: the same clock time.
    EXPECT_EQ(m.date(), local("2026-03-30T18:30:00"));
    EXPECT_EQ(StatusSheetModel::firstDay(), QDate(2026, 3, 27));
    EXPECT_FALSE(m.showsDate());
    m.setLength(Length::date);
    EXPECT_TRUE(m.showsDate());
    EXPECT_EQ(shown(m.until()), "2026-03-30T00:00:00");

    QStringList labels;
    for (Length l : StatusSheetModel::lengths()) labels << StatusSheetModel::label(l);
    EXPECT_EQ(labels, (QStringList{"Until I clear it", "Today", "This week", "Choose a date"}));
}

TEST(StatusSheetModel, APresentStatusOpensPicked)
{
    FakeClock clock(local("2026-03-10T09:00:00"));
    const struct {
        const char* name;
        std::optional<MissionState::Away> current;
        bool picked;
        Length length;
        QDateTime date;
    } cases[] = {
        {"not away", std::nullopt, false, Length::untilBack, local("2026-03-13T09:00:00")},
        {"away with no end", MissionState::Away{}, true, Length::untilBack, local("2026-03-13T09:00:00")},
        {"away until a day", MissionState::Away{local("2026-04-02T00:00:00")}, true, Length::date, local("2026-04-02T00:00:00")},
    };
    for (const auto& c : cases) {
        StatusSheetModel m;
        m.start(c.current);
        EXPECT_EQ(m.picked(), c.picked) << c.name;
        EXPECT_EQ(m.length(), c.length) << c.name;
        EXPECT_EQ(m.date(), c.date) << c.name;
        EXPECT_EQ(m.canSave(), c.picked) << c.name;
    }
}

TEST(StatusSheetModel, AnAgentsStatusIsItsDoneMarker)
{
    FakeClock clock(local("2026-03-10T09:00:00"));
    ChatData data;
    StatusFixture::pausedAwayIdle(data);
    AgentStore& store = data.store();
    auto marker = [&](const char* agent) { return TestFiles::readWord(data.agentDir(agent) + "/done"); };
    auto bytes = [&](const char* agent) { return Files::read(data.agentDir(agent) + "/done"); };
    auto target = [&](const char* agent) { return StatusTarget::of(*store.views().agentNamed(agent), store); };

    EXPECT_EQ(target("mission-paused").current, MissionState::Away{});
    EXPECT_EQ(target("mission-away").current, MissionState::Away{local("2026-03-20T00:00:00")});
    EXPECT_EQ(target("mission-idle").current, std::nullopt);
    EXPECT_EQ(target("mission-idle").note, "Its scheduled runs stop until then. You can still message it.");

    // "paused" opens as until-cleared; Save unchanged writes a plain vacation.
    StatusSheetModel paused;
    paused.start(target("mission-paused").current);
    target("mission-paused").save(paused.until());
    EXPECT_EQ(bytes("mission-paused"), QByteArray("vacation\n"));
    // A dated vacation saved unchanged writes the same marker again.
    StatusSheetModel away;
    away.start(target("mission-away").current);
    ASSERT_TRUE(QFile::remove(data.agentDir("mission-away") + "/done"));
    target("mission-away").save(away.until());
    EXPECT_EQ(bytes("mission-away"), QByteArray("vacation until 2026-03-20T00:00:00\n"));
    StatusSheetModel week;
    week.setLength(Length::week);
    target("mission-idle").save(week.until());
    EXPECT_EQ(bytes("mission-idle"), QByteArray("vacation until 2026-03-17T00:00:00\n"));
    EXPECT_EQ(MissionState::away(*store.views().agentNamed("mission-idle")), MissionState::Away{local("2026-03-17T00:00:00")});

    // Clear Status takes the marker away, so the paused mission runs again.
    target("mission-paused").clear();
    EXPECT_FALSE(marker("mission-paused"));
    EXPECT_FALSE(MissionState::away(*store.views().agentNamed("mission-paused")));
}

TEST(StatusSheetModel, APersonsStatusIsTheVacationFieldOfItsRecord)
{
    FakeClock clock(local("2026-03-10T09:00:00"));
    ChatData data;
    data.person("ann", DataFolder::personObject("ann", "Ann", {{"vacation", "2026-03-01T00:00:00"}, {"keep", "me"}}));
    data.person("bo", DataFolder::personObject("bo", "Bo", {{"vacation", ""}}));
    data.store();
    auto person = [](const char* id) { return *People::shared().person(id); };
    auto field = [&](const char* id) -> std::optional<QJsonValue> {
        const auto bytes = Files::read(data.peopleDir() + "/" + id + ".json");
        if (!bytes) return QJsonValue("unreadable");
        const QJsonObject o = QJsonDocument::fromJson(*bytes).object();
        if (!o.contains("vacation")) return std::nullopt;
        return o.value("vacation");
    };

    // An end that has passed is no status; an empty one has no end.
    EXPECT_EQ(StatusTarget::of(person("ann")).current, std::nullopt);
    EXPECT_EQ(StatusTarget::of(person("bo")).current, MissionState::Away{});
    EXPECT_EQ(StatusTarget::of(person("ann")).note, "Their mission pulls skip them until then. You can still message them.");

    StatusSheetModel m;
    m.setPicked(true);
    m.setLength(Length::date);
    m.setDate(local("2026-03-20T15:00:00"));
    StatusTarget::of(person("ann")).save(m.until());
    EXPECT_EQ(field("ann"), QJsonValue("2026-03-20T00:00:00"));
    EXPECT_EQ(StatusTarget::of(person("ann")).current, MissionState::Away{local("2026-03-20T00:00:00")});
    m.setLength(Length::untilBack);
    StatusTarget::of(person("ann")).save(m.until());
    EXPECT_EQ(field("ann"), QJsonValue(""));

    // Clear Status drops the field and keeps what this program does not know.
    StatusTarget::of(person("bo")).clear();
    EXPECT_EQ(field("bo"), std::nullopt);
    EXPECT_EQ(StatusTarget::of(person("bo")).current, std::nullopt);
    const auto ann = Files::read(data.peopleDir() + "/ann.json");
    ASSERT_TRUE(ann);
    EXPECT_EQ(QJsonDocument::fromJson(*ann).object().value("keep"), QJsonValue("me"));

    // The record is taken as it stands at the press: an edit made while the sheet was open stays.
    const StatusTarget opened = StatusTarget::of(person("ann"));
    Person edited = person("ann");
    edited.role = "Editor";
    ASSERT_TRUE(People::shared().save(edited));
    opened.save(local("2026-03-12T00:00:00"));
    EXPECT_EQ(person("ann").role, "Editor");
    EXPECT_EQ(field("ann"), QJsonValue("2026-03-12T00:00:00"));
}
