// Location sharing over a location service and geocoder the test drives, on
// the fake clock, writing real files in the test's data folder.
#include "settings/Location.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Feature.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/FakeGeocoder.h"
#include "support/FakePositionSource.h"
#include "support/LogLines.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Status = Location::Status;
constexpr int kWait = 30000;  // a bound on events; nothing waits for time to pass

// A missing or unreadable file yields the text "<missing>", so a failed comparison shows at once
// that there was no file.
QByteArray fileBytes()
{
    return Files::read(Location::file()).value_or(QByteArray("<missing>"));
}

// Has a name as well as the three parts of a place. The expected text "Le Marais, Paris,
// Île-de-France" leaves the name out, which shows that the parts go before it.
Geocoder::Placemark paris()
{
    Geocoder::Placemark p;
    p.name = "12 Rue de Turenne";
    p.subLocality = "Le Marais";
    p.locality = "Paris";
    p.administrativeArea = "Île-de-France";
    return p;
}

// A location over doubles; the feature gate says what `featureOn` holds.
struct Bench {
    // By default the status is allowed and sharing is off, so a test switches sharing on itself.
    explicit Bench(Status status = Status::always, bool shareStored = false) : source(status)
    {
        // Must come before the location is made: with sharing stored on and an allowed status, the
        // constructor already asks for a position.
        if (shareStored) Defaults::shared().set(Location::shareKey, true);
        // The gate reads `featureOn` whenever it is called, so a test can flip the flag after
        // construction. It captures `this`, so a bench has to stay where it was created.
        location = std::make_unique<Location>(source, geocoder, [this] { return featureOn; });
    }
    // A fix arrives and its geocoding answers with `mark`.
    void fix(double lat, double lon, double accuracy, const std::optional<Geocoder::Placemark>& mark = paris())
    {
        // The order matters: the position sent here is what makes the location ask the geocoder,
        // and only then is there a question to answer.
        source.send({{lat, lon, accuracy}});
        geocoder.answer(mark);
    }

    // Declared first, so the fake time is in force before the location is constructed. It moves
    // only when a test advances or sets it.
    FakeClock clock{QDateTime(QDate(2026, 11, 3), QTime(9, 0))};
    FakePositionSource source;
    FakeGeocoder geocoder;
    bool featureOn = true;
    // Declared last and therefore destroyed first, while the source, the geocoder and the flag it
    // was built on still exist.
    std::unique_ptr<Location> location;
};

}  // namespace

// Follows one position the whole way: switching on asks for it, the source delivers it, the
// geocoder names it, and only then do the file, the log line and the label appear.
TEST(Location, TheFileIsCompactAndAtomicWithTheAccuracyCutToWholeMetres)
{
    Bench bench;
    bench.location->setShare(true);
    EXPECT_EQ(bench.source.fixesAsked, 1);  // switching on forces a fix
    EXPECT_TRUE(Defaults::shared().get(Location::shareKey));
    // The fake clock stands still during the test, so the time written to the file can be compared
    // exactly.
    const qint64 at = bench.clock.now().toSecsSinceEpoch();
    // The newest of the fixes is taken.
    bench.source.send({{1.0, 2.0, 5.0}, {48.8566, 2.3522, 65.9}});
    ASSERT_EQ(bench.geocoder.asked.size(), 1);
    EXPECT_EQ(bench.geocoder.asked[0].latitude, 48.8566);
    EXPECT_FALSE(QFile::exists(Location::file()));  // nothing before the place is known
    bench.geocoder.answer(paris());

    // QJsonObject keeps its keys sorted, which fixes their order in the text. The accuracy 65.9 is
    // cut to 65, not rounded to 66, and the log line below shows the same number.
    EXPECT_EQ(fileBytes(), "{\"accuracy_m\":65,\"at\":" + QByteArray::number(at)
                               + ",\"lat\":48.8566,\"lon\":2.3522,\"place\":\"Le Marais, Paris, Île-de-France\"}");
    EXPECT_EQ(TestHome::logLines("location: fix"), QStringList{"location: fix, 65 m"});
    EXPECT_EQ(bench.location->place(), "Le Marais, Paris, Île-de-France");
    EXPECT_EQ(bench.location->label(), "Le Marais, Paris, Île-de-France");
    // Nothing left over from the atomic write, and the file is the user's alone.
    const QStringList files = QDir(QFileInfo(Location::file()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(files.contains("location.json"));
    EXPECT_TRUE(files.filter("location.json.tmp").isEmpty() && files.filter(".tmp-").isEmpty()) << files.join(' ').toStdString();
    // Masking with the two read bits leaves 0 only if neither the group nor others may read the
    // file.
    EXPECT_EQ(QFileInfo(Location::file()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

// Counts requests relative to `asked`, so each step shows whether that one refresh led to a new
// request.
TEST(Location, AFixIsAskedForOnlyWhenTheLastIsOlderThanTenMinutesOrTheFileIsGone)
{
    Bench bench;
    bench.location->setShare(true);
    bench.fix(48.8566, 2.3522, 30);
    ASSERT_TRUE(QFile::exists(Location::file()));
    const int asked = bench.source.fixesAsked;

    bench.location->refresh(false);
    EXPECT_EQ(bench.source.fixesAsked, asked);
    bench.clock.advance(600);
    bench.location->refresh(false);
    EXPECT_EQ(bench.source.fixesAsked, asked) << "exactly 600 s after the fix is still fresh";
    // One millisecond more makes the age 600.001 s and the position stale, so the age is not
    // compared in whole seconds.
    bench.clock.set(bench.clock.now().addMSecs(1));
    bench.location->refresh(false);
    EXPECT_EQ(bench.source.fixesAsked, asked + 1);

    // A forced refresh always asks; a fresh fix with no file asks too.
    bench.fix(48.8566, 2.3522, 30);
    bench.location->refresh(true);
    EXPECT_EQ(bench.source.fixesAsked, asked + 2);
    QFile::remove(Location::file());
    bench.location->refresh(false);
    EXPECT_EQ(bench.source.fixesAsked, asked + 3);
}

TEST(Location, TheFirstRefreshAfterALaunchAsksEvenWithAFileThere)
{
    // The file is there before the location exists, as it would be after an earlier run of the
    // program.
    ASSERT_TRUE(Files::writeAtomic(Location::file(), "{}"));
    Bench bench(Status::always, true);
    EXPECT_EQ(bench.source.fixesAsked, 1) << "construction with sharing on asks";
    bench.location->refresh(false);
    // The age of a position is known only in memory, so a file on disk does not make an unforced
    // refresh hold back.
    EXPECT_EQ(bench.source.fixesAsked, 2) << "no fix in memory yet";
}

// Both passes end with the file absent and sharing off; the second shows that switching off also
// works when there is nothing left to delete.
TEST(Location, SwitchingOffDeletesTheFileAndClearsThePlace)
{
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "with the file" : "file already gone");
        Bench bench;
        bench.location->setShare(true);
        bench.fix(48.8566, 2.3522, 30);
        ASSERT_EQ(bench.location->place(), "Le Marais, Paris, Île-de-France");
        if (!fileThere) QFile::remove(Location::file());
        bench.featureOn = false;  // the gate only stops writes, never the delete
        // Created after the position has been handled, so only signals from switching off are
        // counted.
        QSignalSpy changed(bench.location.get(), &Location::changed);
        bench.location->setShare(false);
        EXPECT_FALSE(QFile::exists(Location::file()));
        EXPECT_EQ(bench.location->place(), "");
        // With no place to show, the label falls back to the text for the authorization status.
        EXPECT_EQ(bench.location->label(), "Allowed");
        EXPECT_FALSE(Defaults::shared().get(Location::shareKey));
        EXPECT_GE(changed.size(), 1);
        // Off, nothing more is asked for.
        const int asked = bench.source.fixesAsked;
        // Even a forced refresh asks for nothing while sharing is off.
        bench.location->refresh(true);
        EXPECT_EQ(bench.source.fixesAsked, asked);
    }
}

// The gate does not hold back the request or the geocoding. What it prevents is everything after
// the answer: the file, the place, the log line and the remembered position.
TEST(Location, WithTheFeatureOffFixesAreGeocodedButNothingIsWritten)
{
    Bench bench;
    bench.featureOn = false;
    bench.location->setShare(true);
    bench.source.send({{48.8566, 2.3522, 65.9}});
    EXPECT_EQ(bench.geocoder.asked.size(), 1);
    bench.geocoder.answer(paris());
    EXPECT_FALSE(QFile::exists(Location::file()));
    EXPECT_EQ(bench.location->place(), "");
    EXPECT_EQ(bench.location->label(), "Allowed");
    EXPECT_TRUE(TestHome::logLines("location: fix").isEmpty());
    // No fix was kept either: the next refresh asks again.
    const int asked = bench.source.fixesAsked;
    bench.location->refresh(false);
    EXPECT_EQ(bench.source.fixesAsked, asked + 1);
}

TEST(Location, TheProgramsOwnGateNeverLetsTheFeatureWrite)
{
    // Built as the program builds it: the feature gate of every edition, even
    // with the user's switch for the feature stored on.
    Defaults::shared().set(Feature(Feature::location).setting(), true);
    FakeClock clock{QDateTime(QDate(2026, 11, 3), QTime(9, 0))};
    FakePositionSource source;
    FakeGeocoder geocoder;
    // No gate is passed, unlike in the bench, so the constructor's own default decides.
    Location location(source, geocoder);
    location.setShare(true);
    source.send({{48.8566, 2.3522, 65.9}});
    geocoder.answer(paris());
    EXPECT_FALSE(QFile::exists(Location::file()));
    EXPECT_EQ(location.place(), "");
}

// Each placemark goes through a fresh location, and both the place in memory and the one in the
// file are compared.
TEST(Location, ThePlaceIsTheJoinedNamesElseTheNameElseEmpty)
{
    struct Case {
        const char* name;
        std::optional<Geocoder::Placemark> mark;
        QString place;
    };
    Geocoder::Placemark onlyCity;
    // The name is set although "Lyon" is expected: one known part is enough for the name to be
    // ignored.
    onlyCity.name = "Somewhere";
    onlyCity.locality = "Lyon";
    Geocoder::Placemark named;
    named.name = "Mid-Atlantic Ridge";
    const Case cases[] = {
        {"all three", paris(), "Le Marais, Paris, Île-de-France"},
        {"locality only", onlyCity, "Lyon"},
        {"a name only", named, "Mid-Atlantic Ridge"},
        {"empty placemark", Geocoder::Placemark{}, ""},
        {"no placemark", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        bench.location->setShare(true);
        bench.fix(10.5, -20.25, 12, c.mark);
        EXPECT_EQ(bench.location->place(), c.place);
        const QJsonObject saved = QJsonDocument::fromJson(fileBytes()).object();
        EXPECT_EQ(saved["place"].toString("<none>"), c.place);
    }
}

// Being allowed only while in use is treated like not having been asked: same label, and no
// positions are taken.
TEST(Location, TheLabelFollowsTheAuthorization)
{
    struct Case {
        Status status;
        QString label;
        bool allowed;
    };
    const Case cases[] = {
        {Status::notDetermined, "Not allowed yet", false},
        {Status::whenInUse, "Not allowed yet", false},
        {Status::restricted, "Restricted on this computer", false},
        {Status::denied,
         "Denied. Turn on " + AppName::shown() + " in the desktop's settings → Privacy → Location Services", false},
        {Status::always, "Allowed", true},
    };
    for (const Case& c : cases) {
        // Sharing is already stored on here, so an allowed status asks once during construction.
        Bench bench(c.status, true);
        EXPECT_EQ(bench.location->label(), c.label);
        EXPECT_EQ(bench.location->allowed(), c.allowed);
        // Sharing is on, yet only an allowed status takes fixes.
        bench.location->refresh(true);
        // The 2 is one request from construction and one from the forced refresh. Every other
        // status stays at 0 despite both.
        EXPECT_EQ(bench.source.fixesAsked, c.allowed ? 2 : 0) << c.label.toStdString();
    }
}

// Sharing is switched on before permission exists, so the request has to wait for the change of
// status.
TEST(Location, AnAuthorizationChangeIsLoggedAndForcesAFixWhileSharing)
{
    Bench bench(Status::notDetermined);
    bench.location->setShare(true);
    EXPECT_EQ(bench.source.fixesAsked, 0) << "not allowed yet: switching on asks nothing";
    QSignalSpy changed(bench.location.get(), &Location::changed);
    bench.source.authorize(Status::always);
    EXPECT_EQ(bench.location->status(), Status::always);
    // The change to allowed leads to exactly one request, without any call to refresh(), and to
    // one `changed` signal.
    EXPECT_EQ(bench.source.fixesAsked, 1);
    EXPECT_EQ(changed.size(), 1);
    bench.source.authorize(Status::denied);
    // Both changes are logged in order with the label's text. The second one, to denied, adds a
    // line but no request.
    EXPECT_EQ(TestHome::logLines("location: "),
              (QStringList{"location: Allowed", "location: Denied. Turn on " + AppName::shown()
                                                    + " in the desktop's settings → Privacy → Location Services"}));
    EXPECT_EQ(bench.source.fixesAsked, 1);
}

TEST(Location, AFailureIsLoggedAndTheFileKeepsItsContent)
{
    Bench bench;
    bench.location->setShare(true);
    bench.fix(48.8566, 2.3522, 30);
    const QByteArray before = fileBytes();
    // The failure arrives after a good position, so there is a file whose content could be lost.
    bench.source.fail("No position came in time");
    // Searching for "location: No" leaves out the "location: fix" line that the earlier position
    // wrote.
    EXPECT_EQ(TestHome::logLines("location: No"), QStringList{"location: No position came in time"});
    EXPECT_EQ(fileBytes(), before);
}

// A denied status leads to the settings and asks for no authorization; an undecided one does the
// reverse.
TEST(Location, RequestOpensTheSettingsOnlyWhenDenied)
{
    Bench denied(Status::denied);
    denied.location->request();
    EXPECT_EQ(denied.source.settingsOpened, 1);
    EXPECT_EQ(denied.source.authorizationsAsked, 0);

    Bench unknown(Status::notDetermined);
    unknown.location->request();
    EXPECT_EQ(unknown.source.settingsOpened, 0);
    EXPECT_EQ(unknown.source.authorizationsAsked, 1);
}

// Runs a real engine start through the store's launcher and compares how many calls the engine had
// recorded when the hook ran.
TEST(Location, TheStoresHookRefreshesBeforeEachEngineStart)
{
    Bench bench;
    bench.location->setShare(true);
    bench.fix(48.8566, 2.3522, 30);
    bench.clock.advance(601);  // the fix is stale: the next refresh asks
    const int asked = bench.source.fixesAsked;

    EngineRoot root;
    AgentStore store(TestHome::dataFolder(), root.path());
    QList<qsizetype> callsSeen;  // engine calls recorded when the hook ran
    Location& location = *bench.location;
    store.setRefreshLocation([&] {
        callsSeen << root.calls().size();
        location.refresh(false);
    });
    bool done = false;
    // The answer comes back through a callback, so the test keeps the event loop running until the
    // flag is set or the bound is reached.
    store.launcher().vesk({"status"}, [&](const std::optional<QString>&) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWait));
    // A single entry of 0 says two things: the hook ran once, and at that moment the engine had
    // not yet been called.
    EXPECT_EQ(callsSeen, QList<qsizetype>{0});
    EXPECT_EQ(root.calls().size(), 1);
    EXPECT_EQ(bench.source.fixesAsked, asked + 1);
    // The engine must have finished before `root` goes out of scope.
    ASSERT_TRUE(root.waitUntilDone());
}

// No hook is set here; the launcher has to cope with that and still call the engine exactly once.
TEST(Location, WithoutAHookTheStoreStartsTheEngineAsBefore)
{
    EngineRoot root;
    AgentStore store(TestHome::dataFolder(), root.path());
    bool done = false;
    store.launcher().vesk({"status"}, [&](const std::optional<QString>&) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWait));
    EXPECT_EQ(root.calls().size(), 1);
    ASSERT_TRUE(root.waitUntilDone());
}
