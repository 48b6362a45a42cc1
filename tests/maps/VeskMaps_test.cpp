// The built vesk-maps program, run as a child: offline with the place library, and
// online against a geocoder and a router played by a loopback peer.
#include "support/LoopbackHttp.h"
#include "support/TestPaths.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// What one run of the child left behind. The exit code starts at -1, so a run that was killed or
// crashed cannot pass a test that expects 0.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QJsonValue value() const
    {
        EXPECT_EQ(out.count('\n'), 1) << out.constData();
        EXPECT_TRUE(out.endsWith('\n'));
        const QJsonDocument doc = QJsonDocument::fromJson(out);
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
};

// Runs the program and turns the event loop (so a loopback peer answers) until it ends.
Outcome runMaps(const QStringList& args, const QHash<QString, QString>& env = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings in the shell that runs the tests would change the answers, so they are removed
    // first. The test's own values go in after that, or this loop would remove them again.
    for (const char* name : {"VESK_MAPS_SEARCH_URL", "VESK_MAPS_ROUTE_URL", "VESK_MAPS_TIME_LIMIT", "VESK_MAPS_TOWNS", "LANGUAGE"})
        environment.remove(name);
    for (auto it = env.cbegin(); it != env.cend(); ++it) environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // QProcess does not emit finished when the program cannot be started, so an error has to end
    // the wait too, or the test would sit until the guard timer fires.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // A guard against a hung child, far beyond any limit of the program's.
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    process.start(VESK_MAPS_PATH, args);
    loop.exec();
    Outcome o;
    // A child that still runs here outlasted the wait. It is killed and waited for before the
    // QProcess goes out of scope, and the caller gets the empty outcome with exit code -1.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "vesk-maps did not end";
        return o;
    }
    // exitCode() means nothing after a crash, so a crash is reported as -1.
    o.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = process.readAllStandardOutput();
    o.err = process.readAllStandardError();
    return o;
}

}  // namespace

TEST(VeskMaps, UsageErrorsExitZeroWithNothingOnStandardError)
{
    // In turn: no command at all, a nearby without its longitude, an eta without its destination,
    // and an unknown command. The last has as many words as a complete nearby, so only its name
    // can be what is refused. All of them answer on standard output with exit code 0, so a caller
    // needs to read one stream only.
    for (const QStringList& args : QList<QStringList>{{}, {"nearby", "cafe", "1"}, {"eta", "paris"}, {"where", "a", "b", "c"}}) {
        const Outcome o = runMaps(args);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out, "{\"error\":\"usage: vesk-maps nearby <query> <lat> <lon> | eta <from> <to> [drive|walk|transit]\"}\n");
    }
}

TEST(VeskMaps, OfflineNearbyListsHobokenNewJerseyFirst)
{
    const Outcome o = runMaps({"nearby", "Hoboken", "40.7", "-74.0"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    const QJsonArray list = o.value().toArray();
    ASSERT_FALSE(list.isEmpty());
    const QJsonObject first = list.first().toObject();
    EXPECT_EQ(first.value("name").toString(), "Hoboken");
    EXPECT_EQ(first.value("address").toString(), "New Jersey, United States of America");
    EXPECT_NEAR(first.value("miles").toDouble(), 3.5, 0.2);
    EXPECT_EQ(first.value("phone").toString(), "");
    EXPECT_EQ(first.value("url").toString(), "");
    // Each place is compared with the first one, not with its neighbour: this proves that nothing
    // listed is nearer than the first, not that the rest is sorted.
    for (const QJsonValue& v : list) EXPECT_LE(first.value("miles").toDouble(), v.toObject().value("miles").toDouble());
}

TEST(VeskMaps, OfflineWalkingTakesLongerThanDriving)
{
    QHash<QString, QJsonObject> byMode;
    for (const QString mode : {"walk", "transit", "drive"}) {
        const Outcome o = runMaps({"eta", "New York", "Hoboken", mode});
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");
        byMode[mode] = o.value().toObject();
        EXPECT_EQ(byMode[mode].value("from").toString(), "New York");
        EXPECT_EQ(byMode[mode].value("to").toString(), "Hoboken");
        EXPECT_EQ(byMode[mode].value("mode").toString(), mode);
        EXPECT_TRUE(byMode[mode].value("arrive").toString().endsWith('Z'));
    }
    // Walking must be strictly slower than driving, but it may tie with transit.
    EXPECT_GT(byMode["walk"].value("minutes").toInteger(), byMode["drive"].value("minutes").toInteger());
    EXPECT_GE(byMode["walk"].value("minutes").toInteger(), byMode["transit"].value("minutes").toInteger());
    // The straight line from New York to Hoboken (New Jersey) is about 2.4 miles.
    EXPECT_GE(byMode["drive"].value("miles").toDouble(), 2.4);
    EXPECT_LT(byMode["drive"].value("miles").toDouble(), 5);
}

TEST(VeskMaps, OnlineReadsASearchAndARoute)
{
    // The peer plays both services under different paths, and requests keeps what the program
    // sent, in order. The search address below ends in a slash and the route address does not, so
    // both ways of writing a base address are covered.
    LoopbackHttp peer;
    peer.answer("/nominatim/search", LoopbackHttp::Reply{200, R"([{"lat":"40.7440","lon":"-74.0324","name":"Hoboken",
        "display_name":"Hoboken, Hudson County, New Jersey, United States","address":{"city":"Hoboken"},"extratags":{}}])"});
    // The numbers are chosen for the checks below: 2279 s is 37 min 59 s, which must come out as
    // 37 because the part minute is dropped, not rounded; 6437.36 m is 4.0 miles at 1609.34 m to
    // the mile.
    peer.answer("/osrm/route/v1/", LoopbackHttp::Reply{200, R"({"code":"Ok","routes":[{"duration":2279,"distance":6437.36}]})"});
    const QHash<QString, QString> env{{"VESK_MAPS_SEARCH_URL", peer.base() + "/nominatim/"},
                                      {"VESK_MAPS_ROUTE_URL", peer.base() + "/osrm"}};

    const Outcome near = runMaps({"nearby", "Hoboken", "40.7", "-74.0"}, env);
    EXPECT_EQ(near.exitCode, 0);
    EXPECT_EQ(near.err, "");
    const QJsonArray list = near.value().toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value("name").toString(), "Hoboken");
    EXPECT_EQ(list[0].toObject().value("address").toString(), "Hoboken, Hudson County, New Jersey, United States");
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(QUrlQuery(peer.requests[0].url).queryItemValue("q"), "Hoboken");
    // The viewbox carries the position given on the command line into the search; the query text
    // alone would not say which Hoboken is meant.
    EXPECT_TRUE(QUrlQuery(peer.requests[0].url).hasQueryItem("viewbox"));

    // Forgets the nearby request, so that the count and the positions below belong to the eta run
    // alone.
    peer.requests.clear();
    const Outcome eta = runMaps({"eta", "40.7, -74.0", "Hoboken", "walk"}, env);
    EXPECT_EQ(eta.exitCode, 0);
    EXPECT_EQ(eta.err, "");
    const QJsonObject o = eta.value().toObject();
    EXPECT_EQ(o.value("minutes").toInteger(), 37);
    EXPECT_DOUBLE_EQ(o.value("miles").toDouble(), 4.0);
    EXPECT_EQ(o.value("from").toString(), "40.7, -74.0");
    EXPECT_EQ(o.value("to").toString(), "Hoboken");
    EXPECT_EQ(o.value("mode").toString(), "walk");
    ASSERT_EQ(peer.requests.size(), 2);  // the coordinate needs no search
    // The search for Hoboken comes first, so the route is the second request. Its path gives
    // longitude before latitude, the reverse of the command line, with six decimals: "40.7, -74.0"
    // becomes -74.000000,40.700000, and the end point is the one from the search reply. The mode
    // walk is sent as foot.
    EXPECT_EQ(peer.requests[1].url.path(), "/osrm/route/v1/foot/-74.000000,40.700000;-74.032400,40.744000");
    for (const auto& r : peer.requests) EXPECT_TRUE(r.headers.value("user-agent").startsWith("vesk-maps/"));

    // Both ends are coordinates, so no search is involved and the error comes from the mode.
    const Outcome transit = runMaps({"eta", "40.7, -74.0", "41,-73", "transit"}, env);
    EXPECT_EQ(transit.out, "{\"error\":\"no transit routes from this provider\"}\n");
}

TEST(VeskMaps, AServerThatNeverAnswersTimesOut)
{
    LoopbackHttp peer;
    peer.answer("/", std::nullopt);
    // The short limit keeps the test quick and is written with a fraction, so reading it as a
    // whole number would not do.
    const Outcome o = runMaps({"nearby", "cafe", "40.7", "-74.0"},
                              {{"VESK_MAPS_SEARCH_URL", peer.base() + "/"}, {"VESK_MAPS_TIME_LIMIT", "1.5"}});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "{\"error\":\"timed out\"}\n");
    // The limit counts from the tool's start: on a loaded machine it can run out before the
    // request is sent, and the answer must be the same. The child may also end before the
    // peer has read what it sent. Never more than one request.
    (void)QTest::qWaitFor([&] { return !peer.requests.isEmpty(); }, 2000);
    EXPECT_LE(peer.requests.size(), 1);
}

TEST(VeskMaps, NearbyAtAHugeCoordinateIsAnErrorNotANullDistance)
{
    // 1e308 is a finite double and so passes as a number; only a range check can refuse it.
    // Computing with it could overflow, and Qt writes a JSON number that is not finite as null.
    const Outcome o = runMaps({"nearby", "paris", "48.85", "1e308"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "{\"error\":\"longitude must be between -180 and 180\"}\n");
}

TEST(VeskMaps, OfflineAnswersFromTheTownsIndexAreTheLibrarys)
{
    // Naming an index that does not exist is how a test makes the program ask the place library,
    // which gives the answer to compare with.
    const QString noIndex = QDir::homePath() + QStringLiteral("/no-such.index");
    const QString log = QDir::homePath() + QStringLiteral("/.local/state/vesk-maps/vesk-maps.log");
    // The arrival counts from each run's own start.
    auto withoutArrival = [](const QByteArray& out) {
        QJsonObject o = QJsonDocument::fromJson(out).object();
        EXPECT_TRUE(o.take("arrive").toString().endsWith('Z')) << out.constData();
        return o;
    };
    const struct {
        QStringList args;
        const char* language;  // LANGUAGE, or none
        // Compared with the end of the log line only, so whatever the log writes before the
        // message does not matter.
        const char* logged;    // what the run with the index logs, or nothing
    } cases[] = {
        {{"nearby", "Hoboken", "40.7", "-74.0"}, nullptr, nullptr},
        {{"nearby", "York", "39.96", "-76.73"}, nullptr, nullptr},
        {{"nearby", "sao paulo", "-23.5", "-46.6"}, nullptr, nullptr},
        {{"nearby", "Zürich", "47.37", "8.54"}, nullptr, nullptr},
        {{"eta", "New York", "Hoboken", "walk"}, nullptr, nullptr},
        // French names: the library translates them, the index does not, so it steps aside.
        {{"nearby", "London", "51.5", "-0.12"}, "fr", "the place names are translated here; asking the place library"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QHash<QString, QString> env;
        if (c.language) env.insert("LANGUAGE", c.language);
        // The log must hold only what the next run writes. The library run further down logs too,
        // because its index is missing, so without this the next case would find that line.
        QFile::remove(log);
        const Outcome indexed = runMaps(c.args, env);
        QFile logFile(log);
        if (c.logged) {
            ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = logFile.readAll().split('\n');
            ASSERT_EQ(lines.size(), 2);  // one line and its end
            EXPECT_TRUE(lines[0].endsWith(c.logged)) << lines[0].constData();
        } else {
            EXPECT_FALSE(logFile.exists());
        }
        // Added to the same environment, so both runs share the language and differ only in the
        // index. This has to come after the log was checked.
        env.insert("VESK_MAPS_TOWNS", noIndex);
        const Outcome library = runMaps(c.args, env);
        EXPECT_EQ(indexed.err, "");
        EXPECT_EQ(library.err, "");
        // Two runs that fail with the same error would compare equal, so first make sure that
        // there is a real answer: a list for nearby, an object with minutes for eta.
        EXPECT_TRUE(indexed.out.startsWith('[') || indexed.out.contains("\"minutes\"")) << indexed.out.constData();
        if (c.args[0] == "eta")
            EXPECT_EQ(withoutArrival(indexed.out), withoutArrival(library.out));
        else
            EXPECT_EQ(indexed.out, library.out);
    }
    // French names do come out where the library gives them.
    EXPECT_TRUE(runMaps({"nearby", "Londres", "51.5", "-0.12"}, {{"LANGUAGE", "fr"}}).out.contains("Londres"));
}

TEST(VeskMaps, AnOfflineAnswerFromTheIndexLoadsNeitherQtNorThePlaceLibrary)
{
    // The dynamic loader names every file it loads into a file per process.
    const QString loads = QDir::homePath() + QStringLiteral("/loads");
    // Runs the program with the loader's tracing on and returns its output together with
    // everything the loader wrote. The files of all processes are joined, so a library loaded by a
    // further process would show up as well.
    auto loadedBy = [&](const QStringList& args, QHash<QString, QString> env) {
        // Files left from the run before would put its libraries into this result: the library run
        // for Paris would make the indexed run for Lyon seem to load libgeonames.
        QDir(loads).removeRecursively();
        QDir().mkpath(loads);
        env.insert("LD_DEBUG", "files");
        // Without an output file the loader writes its trace to standard error, and the check
        // below that this is empty would fail.
        env.insert("LD_DEBUG_OUTPUT", loads + QStringLiteral("/ld"));
        const Outcome o = runMaps(args, env);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");
        QByteArray names;
        for (const QString& f : QDir(loads).entryList(QDir::Files)) {
            QFile file(loads + QLatin1Char('/') + f);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            names += file.readAll();
        }
        // Guards the checks for absent libraries: with an empty trace they would all pass without
        // proving anything. The C library is loaded in either way of answering, so its name must
        // be there.
        EXPECT_TRUE(names.contains("file=libc.so")) << "the loader wrote nothing we read";
        return std::pair{o.out, names};
    };
    const QString noIndex = QDir::homePath() + QStringLiteral("/no-such.index");
    const QString log = QDir::homePath() + QStringLiteral("/.local/state/vesk-maps/vesk-maps.log");
    for (const QStringList& args : QList<QStringList>{{"nearby", "Paris", "48.8566", "2.3522"}, {"eta", "Paris", "Lyon"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const auto [indexed, indexedLoads] = loadedBy(args, {});
        // The small program has to answer by itself here, so the module with the whole tool must
        // stay unloaded as well as the libraries it brings in.
        for (const char* library : {"libgeonames", "libQt6Core", "libQt6Network", "vesk-maps-tool"})
            EXPECT_FALSE(indexedLoads.contains(library)) << library;
        EXPECT_FALSE(QFile::exists(log));
        // Without the index the whole tool answers with the library, the same towns.
        const auto [library, libraryLoads] = loadedBy(args, {{"VESK_MAPS_TOWNS", noIndex}});
        for (const char* loaded : {"libgeonames", "libQt6Core", "vesk-maps-tool"})
            EXPECT_TRUE(libraryLoads.contains(loaded)) << loaded;
        // A nearby answer holds nothing that depends on the time, so it must match to the byte. An
        // eta answer holds the arrival, which counts from each run's start, so only fields that
        // stay the same are compared.
        if (args[0] == "nearby") {
            EXPECT_EQ(indexed, library);
        } else {
            const QJsonObject a = QJsonDocument::fromJson(indexed).object(), b = QJsonDocument::fromJson(library).object();
            EXPECT_EQ(a.value("miles"), b.value("miles"));
            EXPECT_EQ(a.value("to"), b.value("to"));
        }
        QFile logFile(log);
        ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(logFile.readAll().contains("no towns index at " + noIndex.toUtf8() + "; asking the place library"));
        // The next turn expects no log after its indexed run, so the line from this library run
        // has to go.
        logFile.remove();
    }
}

TEST(VeskMaps, TheProgramAloneAnswersFromTheIndexAndSaysWhenTheWholeToolIsMissing)
{
    // The program copied to a folder of its own, without the module of the whole tool.
    const QString bin = QDir::homePath() + QStringLiteral("/alone/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // The program looks for its module relative to its own place, as the path in the error at the
    // end shows: from alone/bin it looks in alone/lib/vesk-maps. Copying it alone therefore leaves
    // it without the module.
    ASSERT_TRUE(QFile::copy(VESK_MAPS_PATH, bin + QStringLiteral("/vesk-maps")));
    const QString index = QFileInfo(VESK_MAPS_PATH).absolutePath() + QStringLiteral("/share/vesk-maps/towns.index");
    ASSERT_TRUE(QFileInfo(index).isFile());
    // Starts the copy, where runMaps would start the built program. The index is always given by
    // its path, because the copy has no share folder beside it.
    auto runAlone = [&](const QStringList& args, const QString& towns) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("VESK_MAPS_SEARCH_URL");
        env.remove("VESK_MAPS_TIME_LIMIT");
        env.insert("VESK_MAPS_TOWNS", towns);
        process.setProcessEnvironment(env);
        process.start(bin + QStringLiteral("/vesk-maps"), args);
        // Waiting this way keeps the event loop turning, which QProcess needs to notice that the
        // child has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardError(), "");
        return process.readAllStandardOutput();
    };
    const QStringList nearby{"nearby", "Paris", "48.8566", "2.3522"};
    // With a readable index the copy must print the same bytes as the program in its full setting,
    // so the module is not needed for this answer.
    EXPECT_EQ(runAlone(nearby, index), runMaps(nearby).out);
    // Without an index the program needs the module, and it reports the failed load like other
    // errors: one JSON line on standard output, exit code 0.
    EXPECT_EQ(runAlone(nearby, QDir::homePath() + QStringLiteral("/no-such.index")),
              "{\"error\":\"cannot load " + QDir::homePath().toUtf8() + "/alone/lib/vesk-maps/vesk-maps-tool.so\"}\n");
}
