#include "base/Files.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "platform/Instances.h"
#include "app/Features.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
void startAs(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
}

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
    EXPECT_EQ(Feature(Feature::missions).key(), "labs.topics");
    EXPECT_EQ(Feature(Feature::makeRoom).key(), "feature.makeRoom");
    EXPECT_EQ(Feature::fromId("webStatus"), Feature(Feature::webStatus));
    EXPECT_FALSE(Feature::fromId("Voice").has_value());
    int lite = 0;
    for (Feature f : all) lite += f.vorlit();
    EXPECT_EQ(lite, 8);
    EXPECT_FALSE(Feature(Feature::guide).vorlit());
    Defaults::shared().setText("mirel.name", "  Ada\t");
    EXPECT_EQ(Feature(Feature::voice).label(), "Talk to Ada");
    EXPECT_EQ(Feature(Feature::phone).label(), "Calls with Ada from Olvek, the iPhone app");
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
    for (const char* id : {"guide", "board", "webStatus", "location", "phone", "usage"})
        Defaults::shared().setBool(Feature::fromId(id)->key(), true);
    EXPECT_TRUE(Features::on(Feature::phone));
    EXPECT_FALSE(Features::on(Feature::guide));
    EXPECT_FALSE(Features::on(Feature::board));
    EXPECT_FALSE(Features::on(Feature::webStatus));
    EXPECT_FALSE(Features::on(Feature::location));

    startAs("tavlin");
    EXPECT_TRUE(Features::on(Feature::usage));
    EXPECT_TRUE(Features::on(Feature::guide));

    // A value of another kind counts as unset.
    Defaults::shared().setText("feature.history", "false");
    EXPECT_TRUE(Features::on(Feature::history));
    Defaults::shared().setInteger("feature.history", 0);
    EXPECT_TRUE(Features::on(Feature::history));
}

TEST(Features, MissionsSwitchLivesUnderLabsTopics)
{
    startAs("tromble");
    QSignalSpy version(&Features::shared(), &Features::versionChanged);
    QSignalSpy note(&Features::shared(), &Features::changedNote);
    Features::set(Feature::missions, false);
    EXPECT_EQ(Defaults::shared().boolean("labs.topics"), false);
    EXPECT_FALSE(Defaults::shared().contains("feature.missions"));
    EXPECT_FALSE(Features::on(Feature::missions));
    EXPECT_EQ(version.count(), 1);
    EXPECT_EQ(note.count(), 1);
    Defaults::shared().setBool("feature.missions", true);
    EXPECT_FALSE(Features::on(Feature::missions));
}

TEST(Features, TavlinRunningTakesCaptureAndLensesFromTromble)
{
    startAs("tromble");
    EXPECT_TRUE(Features::on(Feature::capture));
    Instances::writeEntry("dev.dunmarra.tavlin", QCoreApplication::applicationPid(), "1.0");
    EXPECT_FALSE(Features::on(Feature::capture));
    EXPECT_FALSE(Features::on(Feature::lenses));
    EXPECT_TRUE(Features::on(Feature::commands));
    QFile::remove(Instances::folder() + "/dev.dunmarra.tavlin.json");
    Instances::clearCache();
    EXPECT_TRUE(Features::on(Feature::capture));  // no restart needed
}

TEST(Features, LitePreviewKeepsOnlyTheLiteSet)
{
    startAs("ostrilla");
    Features::shared().setVorlitPreview(true);
    EXPECT_TRUE(onFeatures().isEmpty());
    EXPECT_EQ(Defaults::shared().boolean("vorlitPreview"), true);
    startAs("tromble");
    EXPECT_EQ(onFeatures(), ids({"capture", "lenses", "commands", "usage", "history", "sessions", "pin", "makeRoom"}));
    Features::shared().setVorlitPreview(false);
}

TEST(Policy, SystemFileWinsAndIsLogged)
{
    startAs("tromble");
    Files::writeAtomic(Policy::systemPath(), R"({"disable": ["voice", "nosuch", "chat"], "deny_tools": ["Bash"], "message": "IT says no"})");
    Files::writeAtomic(Policy::userPath(), R"({"disable": ["lenses"]})");
    const Policy& p = Policy::shared();
    EXPECT_TRUE(p.enforced);
    EXPECT_EQ(p.source, Policy::systemPath());
    EXPECT_EQ(p.deniedTools, QStringList{"Bash"});
    EXPECT_EQ(p.message, QString("IT says no"));
    EXPECT_FALSE(Features::on(Feature::voice));
    EXPECT_TRUE(Features::on(Feature::lenses));
    EXPECT_TRUE(TestHome::readLog().contains(" policy: " + Policy::systemPath() + R"( (enforced): off ["chat", "nosuch", "voice"])" + "\n"));

    // Read once: removing the file changes nothing until the next start.
    QFile::remove(Policy::systemPath());
    EXPECT_FALSE(Features::on(Feature::voice));
}

TEST(Policy, FileCases)
{
    struct Case {
        const char* system;  // nullptr: no file
        const char* user;
        bool enforced;
        QSet<QString> disabled;
        const char* logTail;  // nullptr: no policy line
    } cases[] = {
        {"[\"voice\"]", R"({"disable": ["voice"]})", false, ids({"voice"}), R"( (trial): off ["voice"])"},
        {"{not json", R"({"disable": []})", false, {}, " (trial): off []"},
        {R"({"disable": "voice"})", nullptr, true, {}, " (enforced): off []"},
        {R"({"disable": ["voice", 3]})", nullptr, true, {}, " (enforced): off []"},
        {nullptr, nullptr, false, {}, nullptr},
    };
    for (const auto& c : cases) {
        startAs("tromble");
        QFile::remove(Policy::systemPath());
        QFile::remove(Policy::userPath());
        if (c.system) Files::writeAtomic(Policy::systemPath(), c.system);
        if (c.user) Files::writeAtomic(Policy::userPath(), c.user);
        const QString before = TestHome::readLog();
        const Policy p = Policy::load();
        EXPECT_EQ(p.enforced, c.enforced) << c.system;
        EXPECT_EQ(p.disabled, c.disabled) << c.system;
        const QString added = TestHome::readLog().mid(before.size());
        if (c.logTail) {
            EXPECT_TRUE(added.contains(c.logTail + QString("\n"))) << added.toStdString();
        } else {
            EXPECT_FALSE(added.contains("policy: /")) << added.toStdString();
            EXPECT_FALSE(p.source.has_value());
        }
    }
}

TEST(Policy, MalformedFileIsLoggedNotSilentlyDropped)
{
    startAs("tromble");
    Files::writeAtomic(Policy::systemPath(), "{\"disable\": [");
    Policy::load();
    EXPECT_TRUE(TestHome::readLog().contains("policy: ignored " + Policy::systemPath() + ": "));
}

TEST(Appearance, StoredModesAndApply)
{
    startAs("tromble");
    Defaults::shared().setText("appearance", "Dark");
    EXPECT_EQ(Appearance().mode(), Appearance::Mode::system);
    Defaults::shared().setText("appearance", "dark");
    Appearance a;
    EXPECT_EQ(a.mode(), Appearance::Mode::dark);
    a.setMode(Appearance::Mode::dark);
    EXPECT_TRUE(a.isDark());
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    a.setMode(Appearance::Mode::light);
    EXPECT_FALSE(a.isDark());
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 150);
    EXPECT_EQ(Defaults::shared().text("appearance"), QString("light"));
    EXPECT_EQ(Appearance::label(Appearance::Mode::system), "Match the Mac");
}

TEST(AppName, BundleNameElseEditionName)
{
    startAs("tavlin");
    EXPECT_EQ(AppName::shown(), "Tavlin");
}
