// Ringing the paired phones through the push provider, against a push endpoint
// on 127.0.0.1; time moves on a fake clock.
#include "phone/Ring.h"

#include "RingPhones.h"
#include "phone/PhoneSides.h"
#include "support/ClockTimers.h"
#include "support/FakeClock.h"
#include "support/LogLines.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The order of the members matters: the phones set up the environment and registry that the ring
// uses, and the clock must exist before the timers that run on it. The ring takes its schedule
// from those timers, so a test moves its timeout by hand.
struct Ringing {
    RingPhones phones;
    FakeClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc())};
    ClockTimers timers{clock};
    Ring ring{*phones.olvek, timers.schedule()};

    explicit Ringing(const QList<RingPhones::Phone>& list, bool withKey = true) : phones(list, withKey) {}
    // Blocks until the coroutine has finished, so the status and the replies to the ring's pushes
    // can be checked at once. An empty result means no phone was rung.
    std::optional<QString> call(const QString& reason = QStringLiteral("hello there")) { return QCoro::waitFor(ring.call(reason)); }
};

// Both leave the push environment at its default. Their order is the order of the requests and of
// the names in log lines.
const QList<RingPhones::Phone> two{
    {"dev-a", "Desk iPhone", QStringLiteral("aa01")},
    {"dev-b", "Pocket iPhone", QStringLiteral("bb02")},
};

}  // namespace

TEST(Ring, WithoutAKeyTheKeyIsWhatTheStatusAsksFor)
{
    Ringing r({}, false);
    // The status stays empty until a call has been tried.
    EXPECT_EQ(r.ring.status(), "");
    EXPECT_FALSE(r.call());
    EXPECT_EQ(r.ring.status(), "Needs the APNs key: put AuthKey_<KEYID>.p8 in ~/keys");
    EXPECT_EQ(TestHome::logLines("ring: "), QStringList{"ring: no APNs key"});
    EXPECT_TRUE(r.phones.peer.requests.isEmpty());
}

TEST(Ring, WithAKeyButNoPushTokenNothingIsRungOrLogged)
{
    Ringing r({{"dev-a", "Desk iPhone", std::nullopt}});
    // The phone is in the registry, but without a push token it doesn't count as one that can be
    // rung.
    EXPECT_TRUE(r.ring.phones().isEmpty());
    EXPECT_FALSE(r.call());
    EXPECT_EQ(r.ring.status(), "No iPhone can be rung yet: open Olvek once so it sends its push token.");
    EXPECT_TRUE(TestHome::logLines("ring: ").isEmpty());
    EXPECT_TRUE(r.phones.peer.requests.isEmpty());
}

TEST(Ring, TwoPhonesRingAndAnAnswerCancelsTheOtherOnce)
{
    Ringing r(two);
    // The path is a prefix, so this one reply serves both tokens.
    r.phones.peer.answer("/3/device/", LoopbackHttp::Reply{200, {}});
    const auto id = r.call("this is a ring test");
    ASSERT_TRUE(id);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(*id).hasMatch()) << id->toStdString();
    EXPECT_EQ(r.ring.status(), QStringLiteral("Ringing 2 iPhones…"));
    EXPECT_EQ(TestHome::logLines("ring: "), QStringList{"ring: 2 rung, 0 failed"});
    ASSERT_EQ(r.phones.peer.requests.size(), 2);
    EXPECT_EQ(r.phones.peer.requests[0].url.path(), "/3/device/aa01");
    // QJsonObject writes its keys in sorted order, so the body can be compared byte for byte.
    EXPECT_EQ(r.phones.peer.requests[0].body,
              "{\"call\":\"" + id->toUtf8() + "\",\"from\":\"Mirel\",\"mac\":\"Desk\",\"t\":\"call\"}");

    r.timers.advance(7400);
    // The answering phone is given the reason passed to call. The 7400 ms that went by are logged
    // as 7s.
    EXPECT_EQ(r.ring.answered(*id, "dev-b"), "this is a ring test");
    EXPECT_EQ(r.ring.status(), "Answered.");
    EXPECT_EQ(TestHome::logLines("ring: answered"), QStringList{"ring: answered after 7s"});
    // The cancel is sent without answered waiting for it, so the test waits for it here: two rings
    // and one cancel make three requests.
    ASSERT_TRUE(r.phones.peer.waitForRequests(3));
    const QList<LoopbackHttp::Request> toA = r.phones.to("aa01");
    ASSERT_EQ(toA.size(), 2);
    EXPECT_EQ(toA[1].body, "{\"call\":\"" + id->toUtf8() + "\",\"from\":\"Mirel\",\"mac\":\"Desk\",\"t\":\"cancel\"}");
    EXPECT_EQ(r.phones.to("bb02").size(), 1);

    // The same call answered again: nothing, and no more pushes.
    EXPECT_FALSE(r.ring.answered(*id, "dev-a"));
    // The ring is already closed, so a late decline must not change the status or send a cancel.
    r.ring.declined(*id, "dev-a", "declined");
    EXPECT_EQ(r.ring.status(), "Answered.");
    const auto next = r.call("again");  // its pushes come after any stray cancel
    ASSERT_TRUE(next);
    EXPECT_EQ(r.phones.cancels(), 1);
    EXPECT_TRUE(r.ring.pending().contains(*next));
}

// In each case dev-a declines. With two phones the other one gets a cancel; with one phone there
// is nobody left to cancel.
TEST(Ring, ADeclineClosesTheRingAndCancelsOnlyOtherPhones)
{
    struct Case {
        QList<RingPhones::Phone> phones;
        QString why;
        QString status;
        int cancels;
    } cases[] = {
        {two, "missed", "No answer.", 1},
        {two, "declined", "Declined.", 1},
        {{two.first()}, "declined", "Declined.", 0},
    };
    for (const Case& c : cases) {
        Ringing r(c.phones);
        r.phones.peer.answer("/3/device/", LoopbackHttp::Reply{200, {}});
        const auto id = r.call();
        ASSERT_TRUE(id);
        r.ring.declined(*id, "dev-a", c.why);
        EXPECT_EQ(r.ring.status(), c.status) << c.why.toStdString();
        EXPECT_TRUE(TestHome::logLines("ring: ").contains("ring: " + c.why));
        EXPECT_TRUE(r.ring.pending().isEmpty());
        // A second ring gives any stray cancel time to arrive before they are counted.
        ASSERT_TRUE(r.call());
        // Two calls reach each phone, plus the cancels: 2 * 2 + 1 is 5 with two phones, and 2 * 1
        // + 0 is 2 with one.
        ASSERT_TRUE(r.phones.peer.waitForRequests(2 * c.phones.size() + c.cancels));
        EXPECT_EQ(r.phones.cancels(), c.cancels) << c.why.toStdString();
        for (const LoopbackHttp::Request& request : r.phones.to("aa01"))
            EXPECT_FALSE(request.body.contains("cancel"));  // never to the phone that declined
    }
}

TEST(Ring, ADeadTokenIsForgottenDuringThePass)
{
    Ringing r(two);
    // BadDeviceToken means the token itself is of no more use, unlike the failures in the next
    // test, which leave the phones ringable.
    r.phones.peer.answer("/3/device/aa01", LoopbackHttp::Reply{400, "{\"reason\":\"BadDeviceToken\"}"});
    r.phones.peer.answer("/3/device/bb02", LoopbackHttp::Reply{200, {}});
    const auto id = r.call();
    ASSERT_TRUE(id);
    EXPECT_EQ(r.ring.status(), QStringLiteral("Ringing your iPhone…"));
    EXPECT_EQ(TestHome::logLines("ring: "), QStringList{"ring: 1 rung, 1 failed (Desk iPhone: BadDeviceToken)"});
    ASSERT_EQ(r.ring.phones().size(), 1);
    EXPECT_EQ(r.ring.phones().first().device_id, "dev-b");
    const QJsonArray file = r.phones.file();
    // The phone stays paired: its record is kept, and only the token and its environment are
    // removed.
    ASSERT_EQ(file.size(), 2);
    EXPECT_FALSE(file[0].toObject().contains("voip"));
    EXPECT_FALSE(file[0].toObject().contains("voip_env"));
    EXPECT_EQ(file[1].toObject().value("voip"), "bb02");
    // Only the phone that took the push is pending.
    EXPECT_EQ(r.ring.pending().value(*id).devices, QStringList{"dev-b"});
}

TEST(Ring, WhenEveryPushFailsNothingIsPending)
{
    Ringing r(two);
    r.phones.peer.answer("/3/device/aa01", LoopbackHttp::Reply{403, "{\"reason\":\"InvalidProviderToken\"}"});
    r.phones.peer.answer("/3/device/bb02", LoopbackHttp::Reply{500, {}});
    EXPECT_FALSE(r.call());
    // A reply that gives a reason is reported by it; one with an empty body is reported by its
    // HTTP status.
    EXPECT_EQ(r.ring.status(), "Couldn't ring: Desk iPhone: InvalidProviderToken; Pocket iPhone: HTTP 500");
    EXPECT_EQ(TestHome::logLines("ring: "),
              QStringList{"ring: 0 rung, 2 failed (Desk iPhone: InvalidProviderToken; Pocket iPhone: HTTP 500)"});
    EXPECT_TRUE(r.ring.pending().isEmpty());
    EXPECT_EQ(r.ring.phones().size(), 2);  // not dead: both stay ringable
}

TEST(Ring, ARingIsDroppedUnansweredAfter90Seconds)
{
    Ringing r({two.first()});
    r.phones.peer.answer("/3/device/", LoopbackHttp::Reply{200, {}});
    const auto id = r.call();
    ASSERT_TRUE(id);
    // 89 s is just inside the limit. The next step reaches 91 s, just past it.
    r.timers.advance(89000);
    EXPECT_TRUE(r.ring.pending().contains(*id));
    r.timers.advance(2000);
    EXPECT_TRUE(r.ring.pending().isEmpty());
    EXPECT_FALSE(r.ring.answered(*id, "dev-a"));
    // Dropping the ring leaves the last status standing, and the late answer doesn't change it
    // either.
    EXPECT_EQ(r.ring.status(), QStringLiteral("Ringing your iPhone…"));
    EXPECT_TRUE(TestHome::logLines("ring: answered").isEmpty());
    EXPECT_EQ(r.timers.pending(), 0);
}

// An answer cancels the 90 s drop, so a later ring under a new id is not touched.
TEST(Ring, AnAnsweredRingLeavesNoTimerBehind)
{
    Ringing r({two.first()});
    r.phones.peer.answer("/3/device/", LoopbackHttp::Reply{200, {}});
    const auto id = r.call();
    ASSERT_TRUE(id);
    // The one timer waiting is the drop of this ring.
    EXPECT_EQ(r.timers.pending(), 1);
    EXPECT_TRUE(r.ring.answered(*id, "dev-a"));
    EXPECT_EQ(r.timers.pending(), 0);
}

// The phone interface reaches the shared ringer and the key.
TEST(Ring, ThePhoneInterfaceReachesTheSharedRinger)
{
    // Comes first so that the environment names the key folder before the shared ringer is asked
    // for its key.
    RingPhones phones({}, true);
    PhoneRinger& ringer = Olvek::shared().ringer();
    // The cast compares both as PhoneRinger pointers, the type through which Olvek hands out its
    // ringer.
    EXPECT_EQ(&ringer, static_cast<PhoneRinger*>(&Ring::shared()));
    EXPECT_EQ(ringer.keyFile(), phones.keys + "/AuthKey_AB12.p8");
    // No ring with this id was started, so the answer gives nothing and the decline leaves the
    // status empty.
    EXPECT_FALSE(ringer.answered("0123", "dev-a"));
    ringer.declined("0123", "dev-a", "missed");
    EXPECT_EQ(Ring::shared().status(), "");
    EXPECT_TRUE(TestHome::logLines().filter("not built in").isEmpty());
}
