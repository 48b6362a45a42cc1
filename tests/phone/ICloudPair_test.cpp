// The iCloud pairing record over a stand-in cloud database; time moves on a fake clock.
#include "phone/Broker.h"
#include "phone/ICloudPair.h"

#include "FakeComputerName.h"
#include "app/Flavor.h"
#include "phone/Olvek.h"
#include "phone/PhoneSides.h"
#include "platform/Defaults.h"
#include "support/ClockTimers.h"
#include "support/FakeClock.h"
#include "support/FakeCloudRecords.h"
#include "support/FakeSystemWake.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"

#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Runs ICloudPair's publishing passes against a fake record store and checks what they leave
// behind: the saved record, the status text, the log lines, the pending timers and the code
// itself. Every test but the last builds a Cloud, whose pair publishes either at once through
// pass() or by itself after start(), a timer, a wake or used(), and passes() waits for those. The
// record's name and the on/off switch live in the shared Defaults rather than in Cloud, so they
// outlast a pass.
const QString container = QStringLiteral("iCloud.com.dunmarra.olvek");
const QString signedIn = QStringLiteral("Your iPhone can pair through iCloud (same Apple ID)");

// Members are built in order, so the clock exists before the timers that take it. The pair comes
// last and is therefore destroyed first, while the timers and the registry it was built on still
// exist.
struct Cloud {
    FakeClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc())};
    ClockTimers timers{clock};
    FakeCloudRecords store;
    FakeSystemWake wake;
    FakeComputerName name{QStringLiteral("Studio")};
    Olvek olvek{TestHome::dataFolder() + QStringLiteral("/olvek-icloud")};
    int policies = 0;
    // Counts policy pushes and offers one fixed route, which is the one the saved record must
    // list. The count is reached through a pointer, because a nested struct has no access to the
    // Cloud around it; the pointer must be set before the first push.
    struct Relay : PhoneSides::OffRelay {
        int* policies = nullptr;
        void pushPolicy() override { ++*policies; }
        std::optional<QJsonObject> route() override
        {
            return QJsonObject{{"kind", "relay"}, {"url", "wss://relay.test/m"}};
        }
    } relay;
    std::unique_ptr<ICloudPair> pair;

    // Starts from PhoneSides::off() and swaps in just the relay, then creates the pair once the
    // registry has its sides. With entitled false the store's list of containers stays empty.
    explicit Cloud(bool entitled = true)
    {
        if (entitled) store.entitledTo << container;
        relay.policies = &policies;
        PhoneSides sides = PhoneSides::off();
        sides.relay = &relay;
        olvek.setSides(sides);
        pair = std::make_unique<ICloudPair>(olvek, timers.schedule());
    }
    // Blocks until the publish has finished, so the checks after it read a settled state.
    void pass() { QCoro::waitFor(pair->publish()); }
    // Waits for passes started on their own (start, timer, wake) to have asked the account.
    bool passes(int count) { return QTest::qWaitFor([&] { return store.records.size() >= count; }, 20000); }
};

}  // namespace

TEST(ICloudPair, AnEditionWithoutPhoneChangesNothing)
{
    ScopedEnv flavor("VESK_FLAVOR", "tavlin");
    // The reset follows the change of the variable so that the flavor is worked out again from it.
    // The ASSERT below stops the test if this edition still has phone, since the other checks
    // would then prove nothing.
    Flavor::resetForTesting();
    ASSERT_FALSE(Flavor::tavlinFeatures().contains(Feature::phone));
    Cloud cloud;
    EXPECT_FALSE(Broker::editionAllows());
    cloud.pair->start();
    EXPECT_EQ(cloud.pair->status(), "Off");
    EXPECT_FALSE(cloud.pair->timerSet());
    EXPECT_TRUE(cloud.store.asked.isEmpty());
    EXPECT_EQ(cloud.wake.observers(), 0);
    Flavor::resetForTesting();
}

TEST(ICloudPair, WithoutTheEntitlementOnlyTheStatusTells)
{
    Cloud cloud(false);
    EXPECT_TRUE(Broker::editionAllows());
    EXPECT_FALSE(ICloudPair::available());
    cloud.pair->start();
    EXPECT_EQ(cloud.pair->status(), "Needs the iCloud capability (a release build with its profile)");
    EXPECT_FALSE(cloud.pair->timerSet());
    EXPECT_EQ(cloud.wake.observers(), 0);
    // Publishing directly must stop as well, not just the timer and the wake observer that start()
    // sets up. The account is never asked and no code is made.
    cloud.pass();
    EXPECT_TRUE(cloud.store.asked.isEmpty());
    EXPECT_FALSE(cloud.pair->code());
}

TEST(ICloudPair, TheSwitchIsOnUnlessStoredAsFalse)
{
    // Just a stored boolean false turns the switch off. A missing value, the text "no" and true
    // all leave it on.
    struct Case {
        std::optional<QJsonValue> stored;
        bool on;
    } cases[] = {{std::nullopt, true}, {QJsonValue("no"), true}, {QJsonValue(true), true}, {QJsonValue(false), false}};
    for (const Case& c : cases) {
        // Clears what the row before stored; the first row, with nothing stored, depends on it.
        Defaults::shared().remove(ICloudPair::enabledKey);
        if (c.stored && c.stored->isString()) Defaults::shared().setText("icloudPair", c.stored->toString());
        if (c.stored && c.stored->isBool()) Defaults::shared().set(ICloudPair::enabledKey, c.stored->toBool());
        EXPECT_EQ(ICloudPair::enabled(), c.on);
    }
    // Relies on the order of the rows above: the last one leaves false in Defaults, and this Cloud
    // meets it.
    Cloud cloud;  // stored false
    cloud.pair->start();
    EXPECT_EQ(cloud.pair->status(), "Off");
    EXPECT_FALSE(cloud.pair->timerSet());
    cloud.pass();
    EXPECT_TRUE(cloud.store.asked.isEmpty());
}

TEST(ICloudPair, APassSavesTheRecordUnderOneLastingName)
{
    Cloud cloud;
    EXPECT_TRUE(Defaults::shared().get(ICloudPair::recordKey).isEmpty());
    cloud.pass();
    ASSERT_EQ(cloud.store.records.size(), 1);
    // The name is made during the first pass and kept in Defaults, so it can be read back only
    // now.
    const QString name = Defaults::shared().get(ICloudPair::recordKey);
    // A lower-case UUID without braces: hex groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(name).hasMatch())
        << name.toStdString();
    const CloudRecords::Record& record = cloud.store.records.first();
    EXPECT_EQ(record.zone, "Olvek");
    EXPECT_EQ(record.type, "TrombleMac");
    EXPECT_EQ(record.name, name);
    const auto code = cloud.pair->code();
    ASSERT_TRUE(code);
    // 604800 seconds are seven days: made on June 1 at 12:00 UTC, the code ends on June 8 at 12:00
    // UTC.
    EXPECT_EQ(code->exp, cloud.clock.now().addSecs(604800));
    EXPECT_EQ(record.fields.value("code"), code->value);
    EXPECT_EQ(record.fields.value("codeExp"), QString::number(cloud.clock.now().toSecsSinceEpoch() + 604800));
    EXPECT_EQ(record.fields.value("name"), "Studio");
    EXPECT_EQ(record.fields.value("protocol"), "1");
    // The routes travel as JSON text in one field, so they are parsed before comparing and the
    // spelling of the text doesn't matter.
    EXPECT_EQ(QJsonDocument::fromJson(record.fields.value("routes").toUtf8()).array(),
              (QJsonArray{QJsonObject{{"kind", "relay"}, {"url", "wss://relay.test/m"}}}));
    // Compares the whole list of keys, so a field added to the record fails here until it is
    // listed.
    EXPECT_EQ(record.fields.keys(), (QStringList{"code", "codeExp", "name", "protocol", "routes"}));
    EXPECT_EQ(cloud.store.zones, QStringList{"Olvek"});
    EXPECT_EQ(cloud.store.asked, QStringList{container});
    EXPECT_EQ(cloud.policies, 1);
    EXPECT_EQ(cloud.pair->status(), signedIn);
    // The end of the code, 12:00 UTC, reads 2:00 PM here, so this line needs a local time zone two
    // hours ahead of UTC in June.
    EXPECT_EQ(TestHome::logLines("icloud pair: "),
              QStringList{"icloud pair: record saved in iCloud (1 route(s), code good until Jun 8, 2026, 2:00 PM)"});

    // A second pass saves again, but under the same name and with the same code, which still has
    // its full seven days.
    cloud.pass();
    ASSERT_EQ(cloud.store.records.size(), 2);
    EXPECT_EQ(cloud.store.records[1].name, name);
    EXPECT_EQ(cloud.store.records[1].fields.value("code"), code->value);
}

TEST(ICloudPair, ACodeIsRenewedWithLessThanADayLeft)
{
    Cloud cloud;
    cloud.pass();
    const ICloudPair::Code first = *cloud.pair->code();
    // With 25 hours left the code is kept; with 23 hours left, below, it is replaced. The new one
    // runs seven days from the moment of renewal, not from the old end: June 7 at 13:00 gives June
    // 14 at 13:00.
    cloud.clock.set(first.exp.addSecs(-25 * 3600));
    cloud.pass();
    EXPECT_EQ(cloud.pair->code()->value, first.value);
    cloud.clock.set(first.exp.addSecs(-23 * 3600));
    cloud.pass();
    EXPECT_NE(cloud.pair->code()->value, first.value);
    EXPECT_EQ(cloud.pair->code()->exp, cloud.clock.now().addSecs(604800));
    EXPECT_EQ(cloud.store.records.last().fields.value("code"), cloud.pair->code()->value);
}

TEST(ICloudPair, NoUsableAccountSaysSoWithoutRetrying)
{
    Cloud cloud;
    // The pass ends at the account check: it creates no zone, logs nothing and sets no retry, and
    // the status alone tells why.
    cloud.store.account = {CloudRecords::Account::noAccount, {}};
    cloud.pass();
    EXPECT_EQ(cloud.pair->status(), "This computer isn't signed in to iCloud");
    EXPECT_TRUE(TestHome::logLines("icloud pair: ").isEmpty());
    EXPECT_FALSE(cloud.pair->retryPending());
    EXPECT_TRUE(cloud.store.zones.isEmpty());
}

TEST(ICloudPair, FailuresRetryIn5MinutesWithOneRetryPending)
{
    Cloud cloud;
    // One error is used up by each save, so both passes below fail. Each failure is logged, yet
    // they share a single pending retry.
    cloud.store.recordErrors = {QStringLiteral("The network is down"), QStringLiteral("The network is down")};
    cloud.pass();
    cloud.pass();
    EXPECT_EQ(cloud.pair->status(), "Couldn't update iCloud: The network is down");
    EXPECT_EQ(TestHome::logLines("icloud pair: "),
              QStringList(2, "icloud pair: not saved: The network is down (trying again in 5 min)"));
    EXPECT_TRUE(cloud.pair->retryPending());
    EXPECT_EQ(cloud.timers.pending(), 1);
    EXPECT_TRUE(cloud.store.records.isEmpty());
    // The account check and the zone fail the same way.
    cloud.store.zoneErrors = {QStringLiteral("zone refused")};
    cloud.pass();
    EXPECT_EQ(cloud.pair->status(), "Couldn't update iCloud: zone refused");
    EXPECT_EQ(cloud.timers.pending(), 1);

    // 300 seconds are the five minutes the log promises. The errors are used up by now, so the
    // retry saves the first record.
    cloud.timers.advance(300 * 1000);
    ASSERT_TRUE(cloud.passes(1));
    EXPECT_EQ(cloud.pair->status(), signedIn);
}

TEST(ICloudPair, StartingThriceMakesThreePassesOneTimerAndOneWakeObserver)
{
    Cloud cloud;
    // Each start() makes a pass, but the repeating timer and the wake observer are set up once.
    for (int i = 0; i < 3; ++i) cloud.pair->start();
    ASSERT_TRUE(cloud.passes(3));
    EXPECT_EQ(cloud.store.asked.size(), 3);
    EXPECT_TRUE(cloud.pair->timerSet());
    EXPECT_EQ(cloud.timers.pending(), 1);
    EXPECT_EQ(cloud.wake.observers(), 1);
    // A wake, then the 6-hour timer, each make a pass; the timer repeats.
    cloud.wake.wake();
    ASSERT_TRUE(cloud.passes(4));
    cloud.timers.advance(6 * 3600 * 1000);
    ASSERT_TRUE(cloud.passes(5));
    // Still one pending timer after it fired, so it was set again without a second one piling up;
    // the next six hours prove that it fires again.
    EXPECT_EQ(cloud.timers.pending(), 1);
    cloud.timers.advance(6 * 3600 * 1000);
    ASSERT_TRUE(cloud.passes(6));
}

TEST(ICloudPair, AUsedCodeIsForgottenAndANewOnePublished)
{
    Cloud cloud;
    cloud.pass();
    const QString first = cloud.pair->code()->value;
    int changes = 0;
    bool absentFirst = false;
    // Looks at the code on the first signal alone, because a later one may announce the
    // replacement. At that first signal the used code must already be gone.
    QObject::connect(cloud.pair.get(), &ICloudPair::codeChanged, [&] {
        if (changes++ == 0) absentFirst = !cloud.pair->code();
    });
    cloud.pair->used();
    // Nothing runs the event loop between used() and this check, so the first signal has to come
    // during the call itself.
    EXPECT_TRUE(absentFirst);
    ASSERT_TRUE(cloud.passes(2));
    ASSERT_TRUE(cloud.pair->code());
    EXPECT_NE(cloud.pair->code()->value, first);
    EXPECT_EQ(cloud.store.records.last().fields.value("code"), cloud.pair->code()->value);
}

TEST(ICloudPair, ThePhoneInterfaceReadsAndSpendsTheSharedCode)
{
    FakeCloudRecords store;
    store.entitledTo << container;
    // Taken by reference before the pass, so the same object is seen without a code first and with
    // the shared pair's code and end time afterwards.
    const PhonePairCode& code = Olvek::shared().pairCode();
    EXPECT_FALSE(code.code());
    QCoro::waitFor(ICloudPair::shared().publish());
    ASSERT_TRUE(code.code());
    EXPECT_EQ(code.code()->value, ICloudPair::shared().code()->value);
    EXPECT_EQ(code.code()->exp, ICloudPair::shared().code()->exp);
}
