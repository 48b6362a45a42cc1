#include "platform/Defaults.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <thread>
#include <sys/stat.h>

TEST(Defaults, KeepsEachKindApartAcrossARestart)
{
    const QString path = Defaults::pathFor("test.domain");
    {
        Defaults d(path);
        d.setBool("b", true);
        d.setInteger("i", 3);
        d.setReal("r", 3.0);
        d.setText("t", "3");
        d.setTextList("l", {"x", "y"});
        d.setDictionary("d", QJsonObject{{"k", 1}});
    }
    Defaults d(path);
    EXPECT_EQ(d.boolean("b"), true);
    EXPECT_EQ(d.integer("i"), 3);
    EXPECT_FALSE(d.integer("r").has_value());   // a real is not an integer, even 3.0
    EXPECT_EQ(d.real("r"), 3.0);
    EXPECT_FALSE(d.boolean("t").has_value());   // text "3" is not a Boolean
    EXPECT_FALSE(d.integer("t").has_value());
    EXPECT_EQ(d.text("t"), QString("3"));
    EXPECT_EQ(d.textList("l"), (QStringList{"x", "y"}));
    EXPECT_FALSE(d.text("l").has_value());
    EXPECT_EQ(d.dictionary("d"), (QJsonObject{{"k", 1}}));
    EXPECT_EQ(d.keys(), (QStringList{"b", "d", "i", "l", "r", "t"}));
}

TEST(Defaults, SignalsOnlyRealChangesAndWritesPrivately)
{
    Defaults d(Defaults::pathFor("test.signals"));
    QSignalSpy spy(&d, &Defaults::changed);
    d.setText("k", "a");
    d.setText("k", "a");
    d.setText("k", "b");
    d.remove("k");
    d.remove("k");
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(QFile::permissions(d.path()) & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST(Defaults, NeverOverwritesAFileItCannotRead)
{
    struct Case { const char* domain; QByteArray bytes; const char* reason; } cases[] = {
        {"test.list", "[\"not\", \"settings\"]", "not a JSON object"},
        {"test.broken", "{\"x\": {\"bool\": tr", "not a JSON object"},
        {"test.pipe", {}, "not a regular file"},
    };
    for (const auto& c : cases) {
        const QString path = Defaults::pathFor(c.domain);
        if (c.bytes.isNull()) {
            QDir().mkpath(Defaults::folder());
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(Files::writeAtomic(path, c.bytes));
        }
        Defaults d(path);
        EXPECT_FALSE(d.loadedOk()) << c.domain;
        d.setBool("x", true);
        EXPECT_EQ(d.boolean("x"), true) << c.domain;  // still works in memory for this run
        if (c.bytes.isNull()) {
            struct stat st;
            EXPECT_TRUE(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << c.domain;
        } else {
            EXPECT_EQ(Files::read(path), c.bytes) << c.domain;
        }
        EXPECT_TRUE(TestHome::readLog().contains(
            QStringLiteral("settings: cannot read %1 (%2); leaving it as it is\n").arg(path, c.reason)))
            << TestHome::readLog().toStdString();
    }
}

TEST(Defaults, KeepsEntriesItCannotTypeAndWritesThemBackUnchanged)
{
    const QString path = Defaults::pathFor("test.untyped");
    const QJsonObject untyped{
        {"plain", "hand edited"},
        {"newer", QJsonObject{{"colour", "#ff0000"}}},           // a kind a newer build writes
        {"mismatch", QJsonObject{{"bool", "yes"}}},              // a known kind holding another
        {"fraction", QJsonObject{{"integer", 2.5}}},
        {"two", QJsonObject{{"bool", true}, {"text", "a"}}},
        {"gone", QJsonObject{{"colour", "blue"}}},
    };
    QJsonObject file = untyped;
    file.insert("typed", QJsonObject{{"integer", 4}});
    ASSERT_TRUE(Files::writeAtomic(path, Json::write(file)));

    Defaults d(path);
    EXPECT_TRUE(d.loadedOk());
    EXPECT_EQ(d.keys(), QStringList{"typed"});
    EXPECT_FALSE(d.boolean("mismatch"));
    EXPECT_FALSE(d.integer("fraction"));
    d.setText("added", "new");
    d.setInteger("typed", 5);
    d.remove("gone");  // an entry that cannot be typed can still be removed

    QJsonObject expected = untyped;
    expected.remove("gone");
    expected.insert("typed", QJsonObject{{"integer", 5}});
    expected.insert("added", QJsonObject{{"text", "new"}});
    EXPECT_EQ(Json::readObject(path), expected);

    // Setting a typed value over such an entry replaces it.
    d.setBool("plain", false);
    EXPECT_EQ(Json::readObject(path)->value("plain"), (QJsonObject{{"bool", false}}));
    EXPECT_EQ(Defaults(path).boolean("plain"), false);
}

TEST(Defaults, AnEmptyFileIsAnEmptyStore)
{
    for (const QByteArray& bytes : {QByteArray(""), QByteArray(" \n\n")}) {
        const QString path = Defaults::pathFor("test.empty");
        ASSERT_TRUE(Files::writeAtomic(path, bytes, Files::Private));
        Defaults d(path);
        EXPECT_TRUE(d.loadedOk());
        EXPECT_TRUE(d.keys().isEmpty());
        d.setText("migratedFrom", "none");
        EXPECT_EQ(Defaults(path).text("migratedFrom"), QString("none"));
        EXPECT_FALSE(TestHome::readLog().contains("cannot read"));
    }
}

TEST(Defaults, ASettingsFileThatIsALinkStaysALink)
{
    const QString target = QDir::homePath() + "/dotfiles/vesk.json";
    ASSERT_TRUE(Files::writeAtomic(target, "{}"));
    const QString path = Defaults::pathFor("test.linked");
    QDir().mkpath(Defaults::folder());
    ASSERT_TRUE(QFile::link(target, path));
    Defaults d(path);
    d.setBool("linked", true);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(Defaults(target).boolean("linked"), true);
}

namespace {
const SettingKey<bool> pinKey{"overlay.pin", true};
const SettingKey<qint64> lookKey{"mirel.look", 2};
const SettingKey<double> scaleKey{"scale", 1.5};
const SettingKey<QString> unitKey{"fuel.unit", "tokens"};
const SettingKey<QStringList> listKey{"names", {"a"}};
}  // namespace

TEST(Defaults, TypedKeysFallBackOnAbsenceAndOnAnotherKind)
{
    Defaults d(Defaults::pathFor("test.typed"));
    EXPECT_EQ(d.get(pinKey), true);
    EXPECT_EQ(d.get(lookKey), 2);
    EXPECT_EQ(d.get(scaleKey), 1.5);
    EXPECT_EQ(d.get(unitKey), "tokens");
    EXPECT_EQ(d.get(listKey), QStringList{"a"});

    d.set(pinKey, false);
    d.set(lookKey, 0);
    d.set(scaleKey, 2.0);
    d.set(unitKey, "money");
    d.set(listKey, {"x", "y"});
    Defaults reread(d.path());
    EXPECT_EQ(reread.get(pinKey), false);
    EXPECT_EQ(reread.get(lookKey), 0);
    EXPECT_EQ(reread.get(scaleKey), 2.0);
    EXPECT_EQ(reread.get(unitKey), "money");
    EXPECT_EQ(reread.get(listKey), (QStringList{"x", "y"}));
    EXPECT_EQ(reread.boolean("overlay.pin"), false);  // the same entry the untyped reader sees

    // A value of another kind under the key reads as the fallback.
    d.setText("overlay.pin", "no");
    d.setReal("mirel.look", 1.0);
    d.setInteger("scale", 3);  // an integer reads as a real
    EXPECT_EQ(d.get(pinKey), true);
    EXPECT_EQ(d.get(lookKey), 2);
    EXPECT_EQ(d.get(scaleKey), 3.0);
}

TEST(Defaults, WatchingAKeyCallsBackOnlyWhenItsTypedValueChanges)
{
    Defaults d(Defaults::pathFor("test.watch"));
    QList<bool> seen;
    auto context = std::make_unique<QObject>();
    d.watch(pinKey, context.get(), [&](bool on) { seen << on; });

    d.setBool("other", false);          // another key
    d.set(pinKey, true);                // stored, but the same as the fallback
    d.set(pinKey, false);
    d.set(pinKey, false);               // no change
    d.setText("overlay.pin", "x");      // another kind: reads as the fallback again
    d.remove("overlay.pin");            // still the fallback
    d.set(pinKey, false);
    EXPECT_EQ(seen, (QList<bool>{false, true, false}));

    context.reset();
    d.set(pinKey, true);
    EXPECT_EQ(seen.size(), 3);
}

TEST(Defaults, StoredTellsAValueFromNoneAndATypedKeyRemoves)
{
    Defaults d(Defaults::pathFor("test.stored"));
    EXPECT_EQ(d.stored(pinKey), std::nullopt);
    d.set(pinKey, true);  // the fallback's value, stored
    EXPECT_EQ(d.stored(pinKey), true);
    d.setText("overlay.pin", "yes");  // another kind
    EXPECT_EQ(d.stored(pinKey), std::nullopt);
    d.set(pinKey, false);
    d.remove(pinKey);
    EXPECT_FALSE(d.contains("overlay.pin"));
    EXPECT_EQ(d.get(pinKey), true);

    // A key named at run time is the same entry as a declared one.
    const SettingKey<bool> made{QStringLiteral("overlay.") + QStringLiteral("pin"), false};
    d.set(made, false);
    EXPECT_EQ(d.get(pinKey), false);
}

TEST(Defaults, ReadsAnotherBundleDomain)
{
    Defaults other(Defaults::pathFor("com.example.other"));
    other.setBool("feature.capture", false);
    EXPECT_EQ(Defaults::domain("com.example.other")->boolean("feature.capture"), false);
    EXPECT_TRUE(Defaults::domain("com.example.none")->keys().isEmpty());
}

TEST(Defaults, APlainValueWrittenByHandReadsAsTheDeclaredKind)
{
    const QString path = Defaults::pathFor("test.byhand");
    ASSERT_TRUE(Files::writeAtomic(path, R"({
        "overlay.pin": false,
        "mirel.look": 4,
        "scale": 2,
        "fuel.unit": "money",
        "names": ["p", "q"],
        "feature.phone": "yes",
        "mission.count": 2.5,
        "broken": {"bool": "no"}
    })"));
    Defaults d(path);
    EXPECT_EQ(d.get(pinKey), false);
    EXPECT_EQ(d.get(lookKey), 4);
    EXPECT_EQ(d.get(scaleKey), 2.0);  // a whole number is a real too
    EXPECT_EQ(d.get(unitKey), "money");
    EXPECT_EQ(d.get(listKey), (QStringList{"p", "q"}));
    EXPECT_EQ(d.stored(pinKey), false);

    // Of another kind: the fallback, and one log line for each such key however often it is read.
    struct Case { SettingKey<bool> key; const char* kind; } wrong[] = {
        {{"feature.phone", true}, "bool"}, {{"broken", true}, "bool"}};
    for (const auto& c : wrong)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(d.get(c.key), true) << c.key.name.toStdString();
    EXPECT_EQ(d.integer("mission.count"), std::nullopt);
    EXPECT_EQ(d.dictionary("broken"), std::nullopt);  // a typed entry gone wrong is no dictionary
    const QString log = TestHome::readLog();
    for (const auto& c : wrong)
        EXPECT_EQ(log.count(QStringLiteral("settings: %1 in %2 is not of kind %3; using the default\n")
                                .arg(c.key.name, path, c.kind)), 1) << c.key.name.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("settings: mission.count in %1 is not of kind integer").arg(path)), 1);

    // Written through the program, the entry takes the stored form; the others stay as written.
    d.set(pinKey, true);
    const auto file = Json::readObject(path);
    EXPECT_EQ(file->value("overlay.pin"), (QJsonObject{{"bool", true}}));
    EXPECT_EQ(file->value("mirel.look"), 4);
    EXPECT_EQ(Defaults(path).get(pinKey), true);
}

// Every kind, written by hand as a plain JSON value or in the typed form, read back through
// the store from the file: each getter and the kind-keeping `value`.
TEST(Defaults, EveryKindReadsFromAFilePlainOrTyped)
{
    struct Case {
        const char* kind;
        Defaults::Kind expected;
        QJsonValue value;
    } cases[] = {
        {"bool", Defaults::Kind::boolean, false},
        {"integer", Defaults::Kind::integer, 3},
        {"integer", Defaults::Kind::integer, 0},
        {"real", Defaults::Kind::real, 0.5},
        {"text", Defaults::Kind::text, "three"},
        {"list", Defaults::Kind::list, QJsonArray{"a", 1}},
        {"dictionary", Defaults::Kind::dictionary, QJsonObject{{"k", "v"}}},
    };
    const QString path = Defaults::pathFor("test.everykind");
    QJsonObject file;
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.kind) + QLatin1Char('.') + QString::number(c.value.toDouble());
        file.insert("plain." + name, c.value);
        file.insert("typed." + name, QJsonObject{{c.kind, c.value}});
    }
    ASSERT_TRUE(Files::writeAtomic(path, Json::write(file)));
    Defaults d(path);
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.kind) + QLatin1Char('.') + QString::number(c.value.toDouble());
        for (const QString form : {"plain.", "typed."}) {
            const QString key = form + name;
            const std::string at = key.toStdString();
            const auto v = d.value(key);
            ASSERT_TRUE(v.has_value()) << at;
            EXPECT_EQ(v->kind, c.expected) << at;
            EXPECT_EQ(v->value, c.value) << at;
            switch (c.expected) {
            case Defaults::Kind::boolean: EXPECT_EQ(d.boolean(key), c.value.toBool()) << at; break;
            case Defaults::Kind::integer:
                EXPECT_EQ(d.integer(key), c.value.toInteger()) << at;
                EXPECT_EQ(d.real(key), c.value.toDouble()) << at;  // a whole number reads as a real too
                break;
            case Defaults::Kind::real:
                EXPECT_EQ(d.real(key), c.value.toDouble()) << at;
                EXPECT_EQ(d.integer(key), std::nullopt) << at;
                break;
            case Defaults::Kind::text: EXPECT_EQ(d.text(key), c.value.toString()) << at; break;
            case Defaults::Kind::list: EXPECT_EQ(d.list(key), c.value.toArray()) << at; break;
            case Defaults::Kind::dictionary: EXPECT_EQ(d.dictionary(key), c.value.toObject()) << at; break;
            }
        }
    }
    // Text where a number is asked for: the default, logged once with the key.
    const SettingKey<qint64> lines{"plain.text.0", 1};
    EXPECT_EQ(d.get(lines), 1);
    EXPECT_EQ(d.get(lines), 1);
    EXPECT_EQ(TestHome::readLog().count(
                  QStringLiteral("settings: plain.text.0 in %1 is not of kind integer; using the default\n").arg(path)),
              1);
}

namespace {
const SettingKey<QString> handNameKey{"mirel.name", {}};

// Writes the file as a person's editor does: in place, or a new file renamed over it.
void editByHand(const QString& path, const QByteArray& bytes, bool inPlace)
{
    if (inPlace) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
        return;
    }
    const QString temp = path + ".edit";
    {
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()), 0);
}

QJsonObject withEntry(const QString& path, const QString& key, const QJsonValue& entry)
{
    QJsonObject o = Json::readObject(path).value_or(QJsonObject());
    o.insert(key, entry);
    return o;
}
}  // namespace

// A write goes onto what the file holds now: keys another hand added since the
// store read it stay, and the store takes them in and says so.
TEST(Defaults, AWriteKeepsWhatAnotherWriterPutInTheFile)
{
    const QString path = Defaults::pathFor("test.shared");
    Defaults d(path);
    d.setText("teamchat.open", "general");
    QStringList told;
    QObject::connect(&d, &Defaults::changed, [&](const QString& key) { told << key; });
    for (const bool inPlace : {true, false}) {
        const QString name = inPlace ? "Ada" : "Bea";
        editByHand(path, Json::write(withEntry(path, "mirel.name", QJsonObject{{"text", name}})), inPlace);
        const QString mine = inPlace ? "one" : "two";
        d.setText("teamchat.open", mine);
        const auto file = Json::readObject(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->value("mirel.name"), (QJsonObject{{"text", name}}));
        EXPECT_EQ(file->value("teamchat.open"), (QJsonObject{{"text", mine}}));
        EXPECT_EQ(d.get(handNameKey), name);
    }
    EXPECT_EQ(told, (QStringList{"mirel.name", "teamchat.open", "mirel.name", "teamchat.open"}));

    // A key the person took out stays out.
    QJsonObject without = *Json::readObject(path);
    without.remove("mirel.name");
    editByHand(path, Json::write(without), true);
    d.setBool("overlay.pin", false);
    EXPECT_FALSE(Json::readObject(path)->contains("mirel.name"));
    EXPECT_FALSE(d.contains("mirel.name"));

    // A file that stopped being readable is not written over; once mended, writes go onto it again.
    const QByteArray broken = "{\"mirel.name\": {\"text\": \"Ci";
    editByHand(path, broken, true);
    d.setBool("overlay.pin", true);
    EXPECT_EQ(Files::read(path), broken);
    EXPECT_EQ(d.boolean("overlay.pin"), true);
    editByHand(path, R"({"mirel.name": {"text": "Cid"}})", false);
    d.setText("teamchat.open", "three");
    EXPECT_EQ(Json::readObject(path),
              (QJsonObject{{"mirel.name", QJsonObject{{"text", "Cid"}}}, {"teamchat.open", QJsonObject{{"text", "three"}}}}));
}

// The program's own store follows the file while it runs: a hand edit, in place or
// by rename, reaches the key's watchers without any write of the program's.
TEST(Defaults, TheProgramsStoreFollowsHandEditsWhileItRuns)
{
    Defaults& d = Defaults::shared();
    d.setText("teamchat.open", "general");
    const QString path = d.path();
    QStringList seen;
    QObject context;
    d.watch(handNameKey, &context, [&](const QString& name) { seen << name; });
    QStringList told;
    QObject::connect(&d, &Defaults::changed, &context, [&](const QString& key) { told << key; });
    for (const bool inPlace : {true, false}) {
        const QString name = inPlace ? "Ada" : "Bea";
        editByHand(path, Json::write(withEntry(path, "mirel.name", QJsonObject{{"text", name}})), inPlace);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.contains(name); }, 20000)) << name.toStdString();
        EXPECT_EQ(d.get(handNameKey), name);
    }
    EXPECT_EQ(seen, (QStringList{"Ada", "Bea"}));
    EXPECT_EQ(told, (QStringList{"mirel.name", "mirel.name"}));
    // Its own writes come back through the folder too, and announce nothing more.
    d.setText("teamchat.open", "design");
    const QByteArray written = *Files::read(path);
    editByHand(path, Json::write(withEntry(path, "clock.style", QJsonObject{{"text", "24"}})), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.text("clock.style") == QString("24"); }, 20000));
    EXPECT_EQ(told, (QStringList{"mirel.name", "mirel.name", "teamchat.open", "clock.style"}));
    EXPECT_TRUE(Files::read(path)->size() > written.size());
}

// The settings folder may not be there while the program runs (a fresh home, or the folder
// removed and made again), and be made by something else than the store's own write: a
// hand edit then still reaches the store.
TEST(Defaults, AFolderMadeWhileItRunsIsFollowedToo)
{
    Defaults& d = Defaults::shared();
    const QString path = d.path();
    QStringList seen;
    QObject context;
    d.watch(handNameKey, &context, [&](const QString& name) { seen << name; });
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    editByHand(path, Json::write(QJsonObject{{"mirel.name", QJsonObject{{"text", "Cy"}}}}), true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.contains("Cy"); }, 20000)) << "the hand edit was not followed";
}

// Two writers of one file at once (two copies of the program): each writes onto what the
// other wrote, so no change of either is lost.
TEST(Defaults, TwoWritersAtOnceLoseNoChange)
{
    const QString path = Defaults::pathFor("test.together");
    Defaults first(path);
    Defaults second(path);
    constexpr int each = 150;
    const auto write = [](Defaults* d, const QString& prefix) {
        for (int i = 0; i < each; ++i) d->setInteger(prefix + QString::number(i), i);
    };
    std::thread a(write, &first, QStringLiteral("first."));
    std::thread b(write, &second, QStringLiteral("second."));
    a.join();
    b.join();
    const auto file = Json::readObject(path);
    ASSERT_TRUE(file);
    QStringList missing;
    for (const QString& prefix : {QStringLiteral("first."), QStringLiteral("second.")})
        for (int i = 0; i < each; ++i)
            if (!file->contains(prefix + QString::number(i))) missing << prefix + QString::number(i);
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " changes lost, e.g. " << qPrintable(missing.value(0));
}
