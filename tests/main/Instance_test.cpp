// The program as a user starts it: one running instance, later launches hand over.
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Proc.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "platform/InstanceChannel.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QImage>
#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <csignal>
#include <ctime>

namespace {

ProcResult launch(const QStringList& arguments, const QMap<QString, QString>& env = {})
{
    ProcOptions options;
    options.env = env;
    if (!options.env.contains("QT_QPA_PLATFORM")) options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.timeoutMs = 60000;
    return QCoro::waitFor(Proc::run(VESK_APP_PATH, arguments, options));
}

// Runs events until the log holds `text`; the guard only bounds a failing test.
bool logGets(const QString& text)
{
    if (TestHome::readLog().contains(text)) return true;
    QFileSystemWatcher watcher({TestHome::logPath()});
    QEventLoop loop;
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, [&] {
        watcher.addPath(TestHome::logPath());
        if (TestHome::readLog().contains(text)) loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return TestHome::readLog().contains(text);
}

// The first instance, running until the test ends.
struct Running {
    QProcess process;
    Running()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VESK_TIME_STARTUP", "stay");  // says when its event loop runs
        process.setProcessEnvironment(env);
        process.start(VESK_APP_PATH, {});
        QEventLoop loop;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (process.waitForStarted()) loop.exec();
    }
    ~Running()
    {
        process.kill();
        process.waitForFinished();
    }
    bool up() { return process.state() == QProcess::Running && process.readAllStandardOutput().startsWith("startup-done"); }
};

// A file the program leaves in the temporary folder, last written at `when` (seconds).
QString programFile(const QString& prefix, qint64 when)
{
    const QString path = QDir::tempPath() + "/" + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".md";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("prompt");
    file.flush();  // the write would set the time again
    file.setFileTime(QDateTime::fromSecsSinceEpoch(when), QFileDevice::FileModificationTime);
    return path;
}

}  // namespace

TEST(Instance, ASecondLaunchHandsItsLinkToTheRunningInstance)
{
    Running first;
    ASSERT_TRUE(first.up()) << first.process.readAllStandardError().toStdString();
    ASSERT_TRUE(TestHome::readLog().contains("app: started"));

    // Another edition's link is a mistake: the launch says it on standard error and
    // ends with status 2, and the running copy says it in a notice and the log, once,
    // and opens nothing.
    const ProcResult other = launch({"quindle://chat/mirel"});
    EXPECT_EQ(other.exitCode, 2) << other.err.toStdString();
    EXPECT_TRUE(other.err.startsWith("Vesk: “quindle://chat/mirel” is a link of Ostrilla, not of Tromble")) << other.err.toStdString();
    const QString said = "command line: “quindle://chat/mirel” is a link of Ostrilla, not of Tromble";
    ASSERT_TRUE(logGets(said)) << TestHome::readLog().toStdString();
    EXPECT_EQ(TestHome::readLog().count(said), 1);
    // Ours, then a plain launch: each launch ends at once.
    for (const QStringList& arguments : QList<QStringList>{{"tromble://chat/mission/news"}, {}}) {
        const ProcResult second = launch(arguments);
        EXPECT_TRUE(second.ok()) << arguments.join(' ').toStdString() << ": " << second.err.toStdString();
        EXPECT_EQ(second.out, "");
    }
    // A hand-over makes no application: with no display to reach it still hands over.
    const ProcResult bare = launch({"tromble://chat/mirel"}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":none"}});
    EXPECT_TRUE(bare.ok()) << bare.err.toStdString();
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(bare.err, "");
    // Routed into team chat; the plain launch reopens the dock, which logs nothing.
    ASSERT_TRUE(logGets("link: tromble://chat/mission/news\n")) << TestHome::readLog().toStdString();
    ASSERT_TRUE(logGets("link: tromble://chat/mirel\n")) << TestHome::readLog().toStdString();
    const QString log = TestHome::readLog();
    EXPECT_FALSE(log.contains("link: quindle")) << log.toStdString();
    EXPECT_EQ(log.count("app: started"), 1) << "no second instance came up";
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // The desktop knows the scheme now.
    EXPECT_TRUE(QFileInfo::exists(TestHome::path() + "/.local/share/applications/vesk-tromble.desktop"));
}

TEST(Instance, FleetShotsWritesSixPicturesAndEndsWell)
{
    QTemporaryDir folder;
    const ProcResult shots = launch({"--fleet-shots", folder.path()});
    EXPECT_TRUE(shots.ok()) << shots.err.toStdString();
    EXPECT_EQ(shots.out, "wrote fleet-outline.png\nwrote fleet-board.png\nwrote fleet-org.png\nwrote fleet-teams.png\n"
                         "wrote fleet-radial.png\nwrote fleet-table.png\n");
    for (const QString& layout : QStringList{"outline", "board", "org", "teams", "radial", "table"})
        EXPECT_EQ(QImage(folder.path() + "/fleet-" + layout + ".png").size(), QSize(1920, 1240)) << layout.toStdString();
    Defaults::shared().reload();
    EXPECT_EQ(Defaults::shared().boolean("labs.topics"), true);
    EXPECT_EQ(Defaults::shared().text("fleet.layout"), "table");
    EXPECT_FALSE(TestHome::readLog().contains("app: started"));

    // A folder that cannot be made: nothing is said to be written, and it still ends well.
    const QString file = folder.path() + "/a-file";
    ASSERT_TRUE(Files::writeAtomic(file, "x"));
    const ProcResult nowhere = launch({"--fleet-shots", file + "/inside"});
    EXPECT_TRUE(nowhere.ok()) << nowhere.err.toStdString();
    EXPECT_EQ(nowhere.out, "");
    EXPECT_TRUE(nowhere.err.contains("could not write fleet-outline.png: ")) << nowhere.err.toStdString();

    // Last on the line, it is no such request: the program starts as usual.
    const ProcResult plain = launch({"--fleet-shots"}, {{"VESK_TIME_STARTUP", "1"}});
    EXPECT_TRUE(plain.ok()) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.startsWith("startup-done ")) << plain.out.toStdString();
    EXPECT_TRUE(TestHome::readLog().contains("app: started"));
}

TEST(Instance, EndsOnSigtermAsOnQuitAndLeavesNothingBehind)
{
    Flavor::current();  // the edition's own identifier, as the program takes it
    const QString entry = TestHome::path() + "/.config/vesk/running/" + AppInfo::bundleId() + ".json";
    const QString socket = InstanceChannel::pathFor(AppInfo::bundleId());
    for (const int number : {SIGTERM, SIGINT}) {
        Running first;
        ASSERT_TRUE(first.up()) << first.process.readAllStandardError().toStdString();
        EXPECT_TRUE(QFileInfo::exists(entry));
        EXPECT_TRUE(QFileInfo::exists(socket)) << socket.toStdString();

        ASSERT_EQ(::kill(pid_t(first.process.processId()), number), 0);
        ASSERT_TRUE(first.process.waitForFinished(60000));
        EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit) << number;
        EXPECT_EQ(first.process.exitCode(), 0) << number;
        EXPECT_FALSE(QFileInfo::exists(entry)) << number;
        EXPECT_FALSE(QFileInfo::exists(socket)) << number;
        EXPECT_TRUE(TestHome::readLog().contains(number == SIGTERM ? "app: quitting on SIGTERM\n" : "app: quitting on SIGINT\n"));
    }
}

// A person edits the settings file while the program runs, in place and by a new file
// renamed over it: the running program takes each edit in, and what it writes later
// goes onto the edited file instead of over it.
TEST(Instance, HandEditsOfTheSettingsFileReachTheRunningProgramAndOutliveItsWrites)
{
    Flavor::current();
    const QString path = Defaults::pathFor(AppInfo::bundleId());
    Running first;
    ASSERT_TRUE(first.up()) << first.process.readAllStandardError().toStdString();
    QJsonObject edited = Json::readObject(path).value_or(QJsonObject());
    edited.insert("mirel.name", QJsonObject{{"text", "Ada"}});
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Json::write(edited));
    }
    EXPECT_TRUE(logGets(QString("settings: mirel.name changed in %1\n").arg(path))) << TestHome::readLog().toStdString();
    edited.insert("clock.style", QJsonObject{{"text", "24"}});
    const QByteArray handWritten = Json::write(edited);
    ASSERT_TRUE(Files::writeAtomic(path, handWritten, Files::Private));
    EXPECT_TRUE(logGets(QString("settings: clock.style changed in %1\n").arg(path))) << TestHome::readLog().toStdString();

    // The link opens team chat, which keeps its window's frame in the settings.
    const ProcResult link = launch({"tromble://chat/mirel"});
    EXPECT_TRUE(link.ok()) << link.err.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Files::read(path) != handWritten; }, 60000))
        << "the running program wrote no setting\n" << TestHome::readLog().toStdString();
    const auto file = Json::readObject(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->value("mirel.name").toObject().value("text").toString(), "Ada") << Files::read(path)->toStdString();
    EXPECT_EQ(file->value("clock.style").toObject().value("text").toString(), "24") << Files::read(path)->toStdString();
}

// One user's sessions under two homes may share a temporary folder: a copy started in
// the second home takes the first's files for its own leftovers only if it cannot
// see the first running.
TEST(Instance, ACopyOfAnotherHomeSharingTheTemporaryFolderLeavesTheFirstsFilesAlone)
{
    const qint64 dayAgo = qint64(std::time(nullptr)) - 2 * 24 * 60 * 60;
    // A killed copy's file of two days ago: each start's sweep removes it, which says it ran.
    const QString killed = programFile("vesk-context-", dayAgo);
    ASSERT_FALSE(killed.isEmpty());
    Running first;
    ASSERT_TRUE(first.up()) << first.process.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(killed); }, 60000)) << "the first copy swept nothing";

    // The first copy's call, its prompt written a moment before the second copy starts.
    const QString prompt = programFile("vesk-dm-", qint64(std::time(nullptr)) - 1);
    const QString killedAgain = programFile("vesk-context-", dayAgo);
    ASSERT_FALSE(prompt.isEmpty());
    ASSERT_FALSE(killedAgain.isEmpty());

    QTemporaryDir other;
    ASSERT_TRUE(QDir().mkpath(other.path() + "/home"));
    ASSERT_TRUE(QDir().mkpath(other.path() + "/run"));
    QFile::setPermissions(other.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", other.path() + "/home");
    env.insert("XDG_RUNTIME_DIR", other.path() + "/run");
    env.insert("VESK_LOG", other.path() + "/home/vesk-test.log");
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(VESK_APP_PATH, {});
    ASSERT_TRUE(second.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(killedAgain); }, 60000))
        << "the second copy swept nothing\n" << second.readAllStandardError().toStdString();
    // Ended as on Quit, which waits for its sweep to be through.
    ASSERT_EQ(::kill(pid_t(second.processId()), SIGTERM), 0);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    EXPECT_TRUE(QFileInfo::exists(prompt)) << "the second copy removed the running first's prompt";
    EXPECT_EQ(first.process.state(), QProcess::Running);
    // Each copy ran its own: none handed over to the other.
    EXPECT_EQ(TestHome::readLog().count("app: started"), 1);
    EXPECT_TRUE(Files::read(other.path() + "/home/vesk-test.log").value_or("").contains("app: started"));
}
