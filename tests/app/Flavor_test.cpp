/*
 * Checks how the running edition is chosen and what follows from it: identifier, settings file,
 * folders, feature sets, and the one-time moves of settings and data. startAs() gives a case a
 * fresh process state with a chosen property and environment, and settles the edition before
 * settings are opened, because their path depends on it. The effects are read back from real files
 * under the home folder, the log, the environment and the instance entries. Two cases also start
 * child processes, since they need a whole program run or a second live process id.
 */
#include "base/Files.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "platform/Instances.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "support/TestPaths.h"
#include "support/FakeAlerts.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// Starts over as a process whose info.json holds `props` and whose environment has VESK_FLAVOR = env.
void startAs(std::optional<QJsonObject> props, std::optional<QString> env)
{
    // The reset comes first, so that an edition remembered from an earlier call does not survive
    // into this one; several cases call this in a loop with different editions.
    TestHome::resetProcessState();
    // No value unsets the variable, which is not the same as setting it empty; the first table
    // below has a row for each, and both give tromble.
    if (env) qputenv("VESK_FLAVOR", env->toUtf8()); else qunsetenv("VESK_FLAVOR");
    AppInfo::setForTesting(props.value_or(QJsonObject()));
    Flavor::current();  // as start-up does: the edition first, and with it the identifier
}

// Takes any JSON value, so that a case can pass a number where text is expected.
QJsonObject edition(const QJsonValue& v) { return {{"DunmarraApp", v}}; }
}  // namespace

TEST(Flavor, EditionFromPropertyThenEnvironment)
{
    struct Case {
        std::optional<QJsonObject> props;
        std::optional<QString> env;
        Flavor expected;
    } cases[] = {
        {edition("ostrilla"), "tavlin", Flavor::ostrilla},
        {edition("other"), "tavlin", Flavor::tromble},      // a property that is no edition wins anyway
        {edition(7), "tavlin", Flavor::tavlin},             // a property that is not text is skipped
        {std::nullopt, "Tavlin", Flavor::tromble},          // exact, case-sensitive
        {std::nullopt, "tavlin", Flavor::tavlin},
        {std::nullopt, "ostrilla", Flavor::ostrilla},
        {std::nullopt, std::nullopt, Flavor::tromble},
        {std::nullopt, "", Flavor::tromble},
    };
    for (const auto& c : cases) {
        startAs(c.props, c.env);
        EXPECT_EQ(Flavor::current(), c.expected) << (c.env ? c.env->toStdString() : "-");
    }
}

TEST(Flavor, NamesFoldersAndSets)
{
    const QString home = QDir::homePath();
    // tavlin shares tromble's data folder but has a home of its own inside it; in the other two
    // editions both paths are the same.
    struct Case { Flavor f; QString name, data, own; } cases[] = {
        {Flavor::tromble, "Tromble", home + "/.vesk", home + "/.vesk"},
        {Flavor::ostrilla, "Ostrilla", home + "/.quindle", home + "/.quindle"},
        {Flavor::tavlin, "Tavlin", home + "/.vesk", home + "/.vesk/apps/tavlin"},
    };
    for (const auto& c : cases) {
        startAs(std::nullopt, c.f.rawValue());
        EXPECT_EQ(Flavor::current().name(), c.name);
        EXPECT_EQ(Flavor::data(), c.data);
        EXPECT_EQ(Flavor::ownHome(), c.own);
    }
    EXPECT_EQ(Flavor::tavlinFeatures().size(), 9);
    EXPECT_EQ(Flavor::ostrillaFeatures().size(), 7);
    // builds() answers for the running edition, so the process state is set up anew for each
    // edition before its list is read.
    startAs(std::nullopt, "ostrilla");
    EXPECT_EQ(Flavor::builds().size(), 6);
    EXPECT_EQ(Flavor::builds().value("com.quindle.ostrilla"), "Quindle");
    startAs(std::nullopt, "tavlin");
    EXPECT_EQ(Flavor::builds().keys(), (QStringList{"com.dunmarra.tavlin", "dev.dunmarra.tavlin"}));
}

TEST(Flavor, SettingsCopyRunsOnceKeepsOwnValuesAndSkipsWindowFrames)
{
    // This identifier names the settings file that receives the copy, which keeps it apart from
    // both source files written below.
    startAs(QJsonObject{{"CFBundleIdentifier", "com.quindle.ostrilla"}}, "ostrilla");
    {
        // The block ends the life of both source objects before migrateSettings() reads their
        // files.
        Defaults tromble(Defaults::pathFor("com.dunmarra.tromble"));
        tromble.setText("mirel.name", "Ada");
        tromble.setBool("feature.voice", false);
        tromble.setText("NSWindow Frame main", "0 0 10 10");
        tromble.setText("overlay.pin", "x");
        tromble.setText("migratedFrom", "elsewhere");
        // The second source only fills gaps: mirel.look comes from here, but mirel.name has
        // already been taken from tromble.
        Defaults oldOstrilla(Defaults::pathFor("com.dunmarra.ostrilla"));
        oldOstrilla.setInteger("mirel.look", 2);
        oldOstrilla.setText("mirel.name", "Not this one");
    }
    Defaults::shared().setBool("feature.voice", true);  // already ours: stays

    Flavor::migrateSettings();
    Defaults& d = Defaults::shared();
    EXPECT_EQ(d.text("mirel.name"), QString("Ada"));
    EXPECT_EQ(d.integer("mirel.look"), 2);
    EXPECT_EQ(d.boolean("feature.voice"), true);
    EXPECT_FALSE(d.contains("NSWindow Frame main"));
    EXPECT_FALSE(d.contains("overlay.pin"));
    // The source's own "migratedFrom" is not carried over; the new value lists the sources in the
    // order they were read.
    EXPECT_EQ(d.text("migratedFrom"), QString("com.dunmarra.tromble, com.dunmarra.ostrilla"));
    // The two are mirel.name and mirel.look. feature.voice was already set here, and the window
    // frame, overlay.pin and the source's marker are not copied.
    EXPECT_TRUE(TestHome::readLog().contains(
        " settings: 2 copied from com.dunmarra.tromble then com.dunmarra.ostrilla on first launch\n"));

    const QString before = TestHome::readLog();
    Flavor::migrateSettings();
    EXPECT_EQ(TestHome::readLog(), before);  // second start: no line
}

TEST(Flavor, SettingsCopyWithNoSourcesAndInTromble)
{
    startAs(QJsonObject{{"CFBundleIdentifier", "dev.dunmarra.tavlin"}}, "tavlin");
    Flavor::migrateSettings();
    // With no source to copy from, the marker is still written, as "none".
    EXPECT_EQ(Defaults::shared().text("migratedFrom"), QString("none"));
    EXPECT_TRUE(TestHome::readLog().endsWith(" settings: 0 copied from nothing on first launch\n"));

    // tromble is a source of settings, not a receiver, so the same call leaves no marker there.
    startAs(std::nullopt, std::nullopt);
    Flavor::migrateSettings();
    EXPECT_FALSE(Defaults::shared().contains("migratedFrom"));
}

TEST(Flavor, OstrillaMovesTheDataFolderOnceAndLinksIt)
{
    startAs(std::nullopt, "ostrilla");
    // With the variable unset, moveDataHome() has to set it itself, and the check below reads the
    // result from the environment.
    qunsetenv("VESK_DATA");
    const QString home = QDir::homePath();
    ASSERT_TRUE(Files::writeAtomic(home + "/.vesk/agents/a/persona.md", "hi"));

    Flavor::moveDataHome();
    EXPECT_EQ(qEnvironmentVariable("VESK_DATA"), home + "/.quindle");
    EXPECT_EQ(Files::read(home + "/.quindle/agents/a/persona.md"), QByteArray("hi"));
    EXPECT_TRUE(QFileInfo(home + "/.vesk").isSymLink());
    EXPECT_EQ(QFileInfo(home + "/.vesk").symLinkTarget(), home + "/.quindle");
    const QString line = " data: moved ~/.vesk to ~/.quindle (~/.vesk now points there)\n";
    EXPECT_EQ(TestHome::readLog().count(line), 1);

    // By now ~/.vesk is a link and ~/.quindle exists, so a second call must neither move nor log;
    // the old path still reaches the file through the link.
    Flavor::moveDataHome();
    EXPECT_EQ(TestHome::readLog().count(line), 1);
    EXPECT_EQ(Files::read(home + "/.vesk/agents/a/persona.md"), QByteArray("hi"));
}

TEST(Flavor, NoMoveWhenBothExistOrInOtherEditions)
{
    const QString home = QDir::homePath();
    // With both folders present nothing can be moved without mixing them: VESK_DATA is pointed at
    // ~/.quindle and ~/.vesk stays a plain folder.
    QDir().mkpath(home + "/.vesk");
    QDir().mkpath(home + "/.quindle");
    startAs(std::nullopt, "ostrilla");
    qunsetenv("VESK_DATA");
    Flavor::moveDataHome();
    EXPECT_EQ(qEnvironmentVariable("VESK_DATA"), home + "/.quindle");
    EXPECT_FALSE(QFileInfo(home + "/.vesk").isSymLink());
    EXPECT_FALSE(TestHome::readLog().contains("data:"));

    // Removes the target so that only ~/.vesk is left, the state in which ostrilla moves the
    // folder; tromble must still leave it alone.
    QDir(home + "/.quindle").removeRecursively();
    startAs(std::nullopt, "tromble");
    qunsetenv("VESK_DATA");
    Flavor::moveDataHome();
    EXPECT_FALSE(qEnvironmentVariableIsSet("VESK_DATA"));
    EXPECT_FALSE(QFileInfo::exists(home + "/.quindle"));
}

TEST(Flavor, AFolderThatCannotBeMovedIsLoggedAndLeftInPlace)
{
    // A home so deep that ~/.vesk fits in a path but ~/.quindle does not: the move fails
    // (even for root), as a move onto a full or read-only disk would.
    QString home = QDir::homePath() + "/deep";
    while (home.size() < 4060) home += "/" + QString(qMin(200, int(4087 - home.size() - 1)), 'd');
    while (home.size() < 4087) home += "/" + QString(int(4087 - home.size() - 1), 'e');
    // Linux takes paths of up to 4095 bytes before the closing zero. "/.vesk" adds 6 and gives
    // 4093, which fits; "/.quindle" adds 9 and gives 4096, one too many. The exact length matters,
    // and the folder names above stay at 200 letters or fewer because a single name is limited to
    // 255.
    ASSERT_EQ(home.size(), 4087);
    ASSERT_TRUE(QDir().mkpath(home + "/.vesk"));
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    startAs(std::nullopt, "ostrilla");
    Flavor::moveDataHome();
    // HOME is put back as soon as the call returns, so the checks below use the deep path only
    // where they name it.
    qputenv("HOME", realHome);
    EXPECT_TRUE(TestHome::readLog().contains(" data: could not move ~/.vesk: "));
    EXPECT_TRUE(QFileInfo(home + "/.vesk").isDir());
    EXPECT_FALSE(QFileInfo(home + "/.vesk").isSymLink());
}

TEST(Flavor, TavlinWarnsOnceAboutAnOlderRunningTromble)
{
    // The limit lies between 1.1.40, which warns, and 1.1.41, which does not; an empty version
    // counts as older. An absent capture switch counts as on, and a stored false silences the
    // warning even for 1.1.40.
    struct Case { QString version; std::optional<bool> capture; bool warns; } cases[] = {
        {"1.1.40", std::nullopt, true},
        {"", std::nullopt, true},
        {"1.1.41", std::nullopt, false},
        {"1.2", std::nullopt, false},
        {"1.1.40", false, false},
        {"1.1.40", true, true},
    };
    for (const auto& c : cases) {
        startAs(std::nullopt, "tavlin");
        // Clears the mark that an earlier row may have left in tavlin's settings, which would
        // silence this row.
        Defaults::shared().remove("trombleWarned");
        Defaults tromble(Defaults::pathFor("com.dunmarra.tromble"));
        if (c.capture) tromble.setBool("feature.capture", *c.capture); else tromble.remove("feature.capture");
        Instances::writeEntry("com.dunmarra.tromble", QCoreApplication::applicationPid(), c.version);
        FakeAlerts alerts;
        Flavor::warnAboutTromble();
        // The second call must add nothing, since the expected list holds one message at most.
        Flavor::warnAboutTromble();
        EXPECT_EQ(alerts.messages(), c.warns ? QStringList{"Tromble takes screenshots too"} : QStringList{})
            << c.version.toStdString();
    }
}

TEST(Flavor, VersionsCompareNumerically)
{
    EXPECT_LT(Flavor::compareVersions("1.1.9", "1.1.41"), 0);
    EXPECT_EQ(Flavor::compareVersions("1.1.41", "1.1.41.0"), 0);
    EXPECT_GT(Flavor::compareVersions("1.10", "1.9.9"), 0);
    EXPECT_LT(Flavor::compareVersions("", "1.1.41"), 0);
}

TEST(Flavor, EachEditionRunsUnderItsOwnIdentifier)
{
    const QString settings = QDir::homePath() + "/.config/vesk/";
    // CFBundleIdentifier decides when the info has one; otherwise each edition falls back to a
    // fixed identifier of its own.
    struct Case {
        std::optional<QJsonObject> props;
        std::optional<QString> env;
        QString id;
    } cases[] = {
        {std::nullopt, std::nullopt, "dev.claude-vesk.Vesk"},
        {std::nullopt, "ostrilla", "dev.quindle.ostrilla"},
        {std::nullopt, "tavlin", "dev.dunmarra.tavlin"},
        {edition("tavlin"), std::nullopt, "dev.dunmarra.tavlin"},
        // A release build's info.json names its own identifier.
        {QJsonObject{{"DunmarraApp", "tavlin"}, {"CFBundleIdentifier", "com.dunmarra.tavlin"}}, std::nullopt,
         "com.dunmarra.tavlin"},
        {QJsonObject{{"CFBundleIdentifier", "com.quindle.ostrilla"}}, "ostrilla", "com.quindle.ostrilla"},
    };
    for (const auto& c : cases) {
        startAs(c.props, c.env);
        const Flavor flavor = Flavor::current();
        EXPECT_TRUE(Flavor::builds().contains(flavor.developmentId())) << c.id.toStdString();
        EXPECT_EQ(AppInfo::bundleId(), c.id);
        // One identifier names both the settings file and the instance entry checked below, so the
        // two cannot drift apart unnoticed.
        EXPECT_EQ(Defaults::shared().path(), settings + c.id + ".json");
        Instances::registerSelf(AppInfo::bundleId(), AppInfo::version());
        EXPECT_EQ(Instances::running(c.id)->pid, QCoreApplication::applicationPid()) << c.id.toStdString();
    }
}

TEST(Flavor, TheTavlinEditionWritesItsOwnSettingsFile)
{
    const QString home = QDir::homePath();
    // The child gets a copy of this process's environment, HOME included, so it writes its
    // settings where the checks look for them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_FLAVOR", "tavlin");
    env.insert("VESK_LOG", home + "/app.log");
    env.insert("VESK_TIME_STARTUP", "1");  // ends once its event loop runs
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(VESK_APP_PATH, {});
    ASSERT_TRUE(app.waitForFinished(60000));
    ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();

    const QString settings = home + "/.config/vesk/";
    EXPECT_EQ(Defaults(settings + "dev.dunmarra.tavlin.json").text("migratedFrom"), QString("none"));
    // The default edition's file would show that settings had been opened before the edition was
    // settled.
    EXPECT_FALSE(QFileInfo::exists(settings + "dev.claude-vesk.Vesk.json"));
    const auto log = Files::read(home + "/app.log");
    ASSERT_TRUE(log.has_value());
    EXPECT_TRUE(log->contains(" app: started dev.dunmarra.tavlin ")) << log->toStdString();
}

TEST(Flavor, ARunningTavlinIsSeenByTheOtherEditions)
{
    // Another process, registered as a tavlin start registers itself.
    QProcess tavlin;
    // Any live process will do, because the entry only needs a process id; using a child lets the
    // test end it later.
    tavlin.start("sleep", {"60"});
    ASSERT_TRUE(tavlin.waitForStarted());
    // Starting as tavlin first makes bundleId() return the identifier that a tavlin start would
    // register.
    startAs(std::nullopt, "tavlin");
    Instances::writeEntry(AppInfo::bundleId(), tavlin.processId(), AppInfo::version());

    for (const char* edition : {"tromble", "ostrilla"}) {
        startAs(std::nullopt, edition);
        EXPECT_NE(AppInfo::bundleId(), "dev.dunmarra.tavlin");
        EXPECT_TRUE(Flavor::tavlinRunning()) << edition;
    }
    tavlin.kill();
    // Waiting also reaps the child; until then its process id would still exist as a zombie.
    tavlin.waitForFinished();
    // The entry file is left in place, so the answer turns false because the process is gone; the
    // cache must be dropped for that to be looked up again.
    Instances::clearCache();
    EXPECT_FALSE(Flavor::tavlinRunning());
}
