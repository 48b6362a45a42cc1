// Which app holds the relay link on this computer: the claim file, the sibling
// builds, and the 15-second watch on the fake clock.
#include "phone/RelayClaim.h"

#include "app/AppName.h"
#include "base/Files.h"
#include "base/Json.h"
#include "phone/Broker.h"
#include "platform/AppInfo.h"
#include "platform/Instances.h"
#include "support/ClockTimers.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString tromble = QStringLiteral("com.dunmarra.tromble");

struct Claims {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
    QString folder = TestHome::dataFolder() + QStringLiteral("/olvek-claim");
    Claims() { QDir().mkpath(folder); }
    void claimBy(qint64 pid, const QJsonObject& extra = {{"app", "Vesk"}, {"name", "Other Vesk"}})
    {
        QJsonObject o = extra;
        o.insert("pid", pid);
        o.insert("at", 1);
        Files::writeAtomic(RelayClaim::file(folder), Json::write(o));
    }
};

// A live process that is not this one: the test's parent.
qint64 liveOther() { return qint64(::getppid()); }

// A program that runs until stopped, installed beside a share/vesk/info.json of its own.
struct SiblingApp {
    QTemporaryDir dir;
    QProcess process;
    explicit SiblingApp(const QJsonObject& info)
    {
        QDir().mkpath(dir.path() + "/bin");
        QDir().mkpath(dir.path() + "/share/vesk");
        QFile::copy("/bin/sleep", dir.path() + "/bin/sibling");
        QFile::setPermissions(dir.path() + "/bin/sibling", QFile::ReadOwner | QFile::ExeOwner);
        Files::writeAtomic(dir.path() + "/share/vesk/info.json", Json::write(info));
        process.start(dir.path() + "/bin/sibling", {"3600"});
        EXPECT_TRUE(process.waitForStarted());
    }
    ~SiblingApp()
    {
        process.kill();
        process.waitForFinished();
    }
    qint64 pid() const { return process.processId(); }
};

}  // namespace

TEST(RelayClaim, WrittenForThisProcessAndRemovedOnlyByIt)
{
    Claims c;
    RelayClaim::write(c.folder);
    const QJsonObject claim = *Json::readObject(RelayClaim::file(c.folder));
    const QString app = AppInfo::bundleId().isEmpty() ? QStringLiteral("Vesk") : AppInfo::bundleId();
    EXPECT_EQ(claim, (QJsonObject{{"pid", QCoreApplication::applicationPid()},
                                  {"app", app},
                                  {"name", AppName::shown()},
                                  {"at", c.clock.now().toSecsSinceEpoch()}}));
    EXPECT_TRUE(RelayClaim::holds(c.folder));
    // Its own claim names no other holder.
    EXPECT_FALSE(RelayClaim::otherHolder(c.folder));
    RelayClaim::release(c.folder);
    EXPECT_FALSE(QFileInfo::exists(RelayClaim::file(c.folder)));

    // Another's claim stays.
    c.claimBy(liveOther());
    EXPECT_FALSE(RelayClaim::holds(c.folder));
    RelayClaim::release(c.folder);
    EXPECT_TRUE(QFileInfo::exists(RelayClaim::file(c.folder)));
    // A damaged file is no claim.
    Files::writeAtomic(RelayClaim::file(c.folder), "{\"pid\":");
    EXPECT_FALSE(RelayClaim::holds(c.folder));
}

TEST(RelayClaim, AnotherHolderByTheClaimFile)
{
    Claims c;
    struct Case {
        const char* what;
        qint64 pid;
        QJsonObject extra;
        std::optional<QString> holder;
    };
    const Case cases[] = {
        {"a live app under the same identifier", liveOther(), {{"app", "Vesk"}, {"name", "Other Vesk"}}, "Other Vesk"},
        {"no name", liveOther(), {{"app", "Vesk"}}, "Another app"},
        {"another identifier than the process's", liveOther(), {{"app", "com.other.app"}, {"name", "X"}}, std::nullopt},
        {"no app", liveOther(), {{"name", "X"}}, std::nullopt},
        {"a dead process", 0x3ffffff0, {{"app", "Vesk"}, {"name", "X"}}, std::nullopt},
        {"this process", QCoreApplication::applicationPid(), {{"app", "Vesk"}, {"name", "X"}}, std::nullopt},
    };
    for (const Case& k : cases) {
        c.claimBy(k.pid, k.extra);
        EXPECT_EQ(RelayClaim::otherHolder(c.folder), k.holder) << k.what;
    }
    // A process registered under a sibling's identifier is matched by that one.
    Instances::writeEntry(tromble, liveOther(), "1.0");
    c.claimBy(liveOther(), {{"app", tromble}, {"name", "Tromble"}});
    ScopedEnv dir("VESK_OLVEK_DIR", c.folder.toUtf8());
    EXPECT_EQ(RelayClaim::otherHolder(c.folder), "Tromble");
    c.claimBy(liveOther(), {{"app", "Vesk"}, {"name", "X"}});
    EXPECT_FALSE(RelayClaim::otherHolder(c.folder));
}

TEST(RelayClaim, RunningSiblingsHoldUnlessTheyTakePartInTheClaim)
{
    Claims c;
    EXPECT_EQ(RelayClaim::siblings().size(), 6);
    EXPECT_EQ(RelayClaim::siblings().first(), tromble);
    EXPECT_FALSE(RelayClaim::otherHolder(c.folder));

    {
        SiblingApp plain(QJsonObject{{"CFBundleName", "Tromble Nightly"}});
        Instances::writeEntry(tromble, plain.pid(), "1.0");
        EXPECT_FALSE(RelayClaim::claims(plain.pid()));
        EXPECT_EQ(RelayClaim::otherHolder(c.folder), "Tromble Nightly");
        // With VESK_OLVEK_DIR set only the claim file counts.
        ScopedEnv dir("VESK_OLVEK_DIR", c.folder.toUtf8());
        EXPECT_FALSE(RelayClaim::otherHolder(c.folder));
    }
    for (const QJsonValue& value : {QJsonValue(false), QJsonValue("true")}) {
        SiblingApp notTaking(QJsonObject{{"CFBundleName", "Old Tromble"}, {"DunmarraDezuredadurClaim", value}});
        Instances::writeEntry(tromble, notTaking.pid(), "1.0");
        EXPECT_EQ(RelayClaim::otherHolder(c.folder), "Old Tromble");
    }
    SiblingApp taking(QJsonObject{{"CFBundleName", "Tromble"}, {"DunmarraDezuredadurClaim", true}});
    Instances::writeEntry(tromble, taking.pid(), "1.0");
    EXPECT_TRUE(RelayClaim::claims(taking.pid()));
    EXPECT_FALSE(RelayClaim::otherHolder(c.folder));
}

TEST(RelayClaim, TheWatchStepsAsideAndTakesOverWhenFree)
{
    Claims c;
    ClockTimers timers(c.clock);
    ScopedEnv address("VESK_DEZUREDADUR", "http://127.0.0.1:1/");
    Broker broker(c.folder, timers.schedule());
    const QString waiting = "Other Vesk is connected to Dezuredadur on this computer. Quit it to connect here.";

    // Another live holder: start waits.
    c.claimBy(liveOther());
    broker.start();
    EXPECT_FALSE(broker.running());
    EXPECT_EQ(broker.status(), waiting);
    EXPECT_EQ(TestHome::logLines("dezuredadur: Other Vesk has it on this Mac; waiting").size(), 1);

    // It quits: within one tick this app takes the link and claims it.
    QFile::remove(RelayClaim::file(c.folder));
    timers.advance(14999);
    EXPECT_FALSE(broker.running());
    timers.advance(1);
    EXPECT_TRUE(broker.running());
    EXPECT_TRUE(broker.holdsClaim());

    // The claim file lost while running is written again.
    QFile::remove(RelayClaim::file(c.folder));
    timers.advance(15000);
    EXPECT_TRUE(broker.holdsClaim());

    // Another app claims it: the next tick steps aside.
    c.claimBy(liveOther());
    timers.advance(15000);
    EXPECT_FALSE(broker.running());
    EXPECT_EQ(broker.status(), waiting);
    EXPECT_EQ(TestHome::logLines("dezuredadur: Other Vesk has it on this Mac; stepping aside").size(), 1);
    // Its claim is not removed by stepping aside.
    EXPECT_TRUE(QFileInfo::exists(RelayClaim::file(c.folder)));
    // And the status keeps naming it.
    timers.advance(15000);
    EXPECT_EQ(broker.status(), waiting);
    EXPECT_FALSE(broker.running());
    broker.stop();
}
