/*
 * Checks which features are on, given the edition, the user's stored switches, the lite preview
 * and whether tavlin is running beside tromble. Cases that depend on the edition start as a fresh
 * process of it, change those inputs and compare the enabled ids or single answers. The edition
 * has to be settled before a switch is stored, since each edition has its own settings. Changes
 * made through the setters are also followed through two signals and a version counter.
 */
#include "base/Files.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "platform/Instances.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QFile>
#include <functional>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
void startAs(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
    Flavor::current();  // as start-up does: the edition first, and with it its settings
}

// Goes through all cases, so comparing the result with ids() catches a feature that is wrongly on
// as well as one that is wrongly off.
QSet<QString> onFeatures()
{
    QSet<QString> ids;
    for (Feature f : Feature::allCases())
        if (Features::on(f)) ids << f.id();
    return ids;
}

QSet<QString> ids(std::initializer_list<const char*> list)
{
    QSet<QString> s;
    for (const char* i : list) s << i;
    return s;
}
}  // namespace

TEST(Features, TableOfKeysDefaultsAndLiteSet)
{
    const auto all = Feature::allCases();
    ASSERT_EQ(all.size(), 17);
    EXPECT_EQ(all.first().id(), "capture");
    EXPECT_EQ(all.last().id(), "board");
    // missions is stored under "labs.topics" while makeRoom uses "feature." and its id, so a key
    // cannot be worked out from the id alone.
    EXPECT_EQ(Feature(Feature::missions).key(), "labs.topics");
    EXPECT_EQ(Feature(Feature::makeRoom).key(), "feature.makeRoom");
    EXPECT_EQ(Feature::fromId("webStatus"), Feature(Feature::webStatus));
    // Lookup is exact in case: "Voice" finds nothing.
    EXPECT_FALSE(Feature::fromId("Voice").has_value());
    // Adds 1 for each feature in the lite set; these are the eight that the preview leaves on in
    // tromble further down.
    int lite = 0;
    for (Feature f : all) lite += f.vorlit();
    EXPECT_EQ(lite, 8);
    EXPECT_FALSE(Feature(Feature::guide).vorlit());
    // The stored name has blanks and a tab around it, and the labels must show it trimmed.
    Defaults::shared().setText("mirel.name", "  Ada\t");
    EXPECT_EQ(Feature(Feature::voice).label(), "Talk to Ada");
    EXPECT_EQ(Feature(Feature::phone).label(), "Calls with Ada from Olvek, the iPhone app");
    // The default capture keys by the names this desktop gives them.
    EXPECT_EQ(Feature(Feature::capture).label(), "Screenshot and draw into Claude (hold your keys, Super+Alt unless you changed them)");
}

TEST(Features, DefaultGateByEdition)
{
    startAs("tromble");
    EXPECT_EQ(onFeatures(), ids({"capture", "lenses", "commands", "usage", "history", "sessions", "pin", "makeRoom",
                                 "voice", "chat", "missions", "telegram"}));
    startAs("ostrilla");
    EXPECT_EQ(onFeatures(), ids({"voice", "chat", "missions", "telegram"}));
    startAs("tavlin");
    EXPECT_EQ(onFeatures(), ids({"capture", "lenses", "commands", "history", "sessions", "pin", "makeRoom", "guide"}));
}

TEST(Features, UserSwitchesOnlyMatterWhereAllowed)
{
    startAs("tromble");
    // The stored switch turns on phone, which is off by default in tromble, but it cannot turn on
    // guide, board, webStatus or location, which this edition does not offer.
    for (const char* id : {"guide", "board", "webStatus", "location", "phone", "usage"})
        Defaults::shared().setBool(Feature::fromId(id)->key(), true);
    EXPECT_TRUE(Features::on(Feature::phone));
    EXPECT_FALSE(Features::on(Feature::guide));
    EXPECT_FALSE(Features::on(Feature::board));
    EXPECT_FALSE(Features::on(Feature::webStatus));
    EXPECT_FALSE(Features::on(Feature::location));

    // Each edition is its own application with its own settings.
    startAs("tavlin");
    EXPECT_FALSE(Features::on(Feature::usage));  // off by default in tavlin
    for (const char* id : {"guide", "usage"})
        Defaults::shared().setBool(Feature::fromId(id)->key(), true);
    EXPECT_TRUE(Features::on(Feature::usage));
    EXPECT_TRUE(Features::on(Feature::guide));

    // A value of another kind counts as unset.
    Defaults::shared().setText("feature.history", "false");
    // Neither the text "false" nor the integer 0 is read as a boolean, so history keeps its
    // default, which is on in tavlin.
    EXPECT_TRUE(Features::on(Feature::history));
    Defaults::shared().setInteger("feature.history", 0);
    EXPECT_TRUE(Features::on(Feature::history));
}

TEST(Features, MissionsSwitchLivesUnderLabsTopics)
{
    startAs("tromble");
    // The spies are made before set(), because a QSignalSpy records only what is emitted after its
    // creation.
    QSignalSpy version(&Features::shared(), &Features::versionChanged);
    QSignalSpy note(&Features::shared(), &Features::changedNote);
    Features::set(Feature::missions, false);
    EXPECT_EQ(Defaults::shared().boolean("labs.topics"), false);
    EXPECT_FALSE(Defaults::shared().contains("feature.missions"));
    EXPECT_FALSE(Features::on(Feature::missions));
    EXPECT_EQ(version.count(), 1);
    EXPECT_EQ(note.count(), 1);
    // The key that the id would suggest now says true, yet missions must still follow
    // "labs.topics", which says false.
    Defaults::shared().setBool("feature.missions", true);
    EXPECT_FALSE(Features::on(Feature::missions));
}

TEST(Features, TavlinRunningTakesCaptureAndLensesFromTromble)
{
    startAs("tromble");
    EXPECT_TRUE(Features::on(Feature::capture));
    // The entry carries this test's own process id, because an entry counts as running only while
    // its process is alive.
    Instances::writeEntry("dev.dunmarra.tavlin", QCoreApplication::applicationPid(), "1.0");
    EXPECT_FALSE(Features::on(Feature::capture));
    EXPECT_FALSE(Features::on(Feature::lenses));
    EXPECT_TRUE(Features::on(Feature::commands));
    QFile::remove(Instances::folder() + "/dev.dunmarra.tavlin.json");
    // Entries are cached, so without this the removed file could still be answered from memory.
    Instances::clearCache();
    EXPECT_TRUE(Features::on(Feature::capture));  // no restart needed
}

TEST(Features, LitePreviewKeepsOnlyTheLiteSet)
{
    startAs("ostrilla");
    Features::shared().setVorlitPreview(true);
    // By default ostrilla has voice, chat, missions and telegram on; none of them is in the lite
    // set, so nothing is left.
    EXPECT_TRUE(onFeatures().isEmpty());
    EXPECT_EQ(Defaults::shared().boolean("vorlitPreview"), true);
    // Each edition keeps its own settings: the switch is set again for this one.
    startAs("tromble");
    Features::shared().setVorlitPreview(true);
    EXPECT_EQ(onFeatures(), ids({"capture", "lenses", "commands", "usage", "history", "sessions", "pin", "makeRoom"}));
}

TEST(Features, SettersAnnounceOnlyRealChanges)
{
    startAs("tromble");
    Features& features = Features::shared();
    QSignalSpy version(&features, &Features::versionChanged);
    QSignalSpy note(&features, &Features::changedNote);
    // announced is a running total that both signals and version() must equal after each step.
    // Voice is on by default in tromble, yet storing true for the first time counts as a change,
    // because the stored switch goes from absent to true; storing it again does not.
    struct Step {
        const char* what;
        std::function<void()> act;
        int announced;
    } steps[] = {
        {"preview off, as it is", [&] { features.setVorlitPreview(false); }, 0},
        {"preview on", [&] { features.setVorlitPreview(true); }, 1},
        {"preview on again", [&] { features.setVorlitPreview(true); }, 1},
        {"voice stored on", [] { Features::set(Feature::voice, true); }, 2},
        {"voice on again", [] { Features::set(Feature::voice, true); }, 2},
        {"voice off", [] { Features::set(Feature::voice, false); }, 3},
        {"preview off", [&] { features.setVorlitPreview(false); }, 4},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(version.count(), s.announced) << s.what;
        EXPECT_EQ(note.count(), s.announced) << s.what;
        EXPECT_EQ(features.version(), s.announced) << s.what;
    }
    EXPECT_EQ(Defaults::shared().boolean("feature.voice"), false);
    EXPECT_EQ(Defaults::shared().boolean("vorlitPreview"), false);
}
