// The USPS keys against the stand-in engine: what each run is handed, how its
// answer is read, and that nothing runs without an engine.
#include "settings/USPSKeysModel.h"

#include "base/Proc.h"
#include "platform/AppInfo.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"

#include <QDir>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs USPSKeysModel against scripted engine answers and checks both directions: the arguments,
// standard input and PATH a run receives, and what the model makes of its output. A test queues
// answers for "usps-keys", acts on the model, then spins the event loop until the result lands.
// Queued answers are used in call order, so an extra or missing run would shift all later ones.
// Trimming and the reading of an answer are also checked directly, with no engine.
constexpr int kWaitUSPSKeysModel = 30000;  // a bound on events; nothing waits for time to pass

// Counts every call the engine has recorded, not only new ones, so callers add what was there
// before. Reaching n is not enough: the runs must also have ended, or a late answer could land in
// the next step.
bool callsReach(const EngineRoot& engine, qsizetype n)
{
    return QTest::qWaitFor([&] { return engine.calls().size() >= n; }, kWaitUSPSKeysModel) && engine.waitUntilDone();
}

}  // namespace

// The note comes from the "set" run and saved() from the "status" run after it. So in the second
// case the note is "Couldn't save them." while saved() still turns true, because the scripted
// status says so.
TEST(USPSKeysModel, SaveHandsTheTrimmedPairOnStandardInputThenAsksForTheStatus)
{
    struct Case {
        const char* name;
        QJsonObject setAnswer;
        const char* note;
    } cases[] = {
        {"the engine's own spacing", {{"stdout", "{\"saved\": true}\n"}}, "Saved in your keyring."},
        {"no space before true", {{"stdout", "{\"saved\":true}"}}, "Couldn't save them."},
        // The stand-in prints its own success unless told otherwise: these two print nothing there.
        {"said on standard error", {{"stdout", ""}, {"stderr", "warning: {\"saved\": true}"}}, "Saved in your keyring."},
        {"an error", {{"stdout", ""}, {"stderr", "keyring locked"}, {"exit", 1}}, "Couldn't save them."},
    };
    // c has to stay a reference: &c - cases gives the index that names the folder, 0 for the first
    // case and 3 for the last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A root of its own, so the scripted answers count from this case's first call.
        const QString folder = QDir(TestHome::path()).filePath("engine-" + QString::number(&c - cases));
        QDir().mkpath(folder);
        EngineRoot engine(folder);
        const QByteArray root = qgetenv("VESK_ROOT");
        qputenv("VESK_ROOT", engine.path().toUtf8());
        engine.script("usps-keys", QJsonArray{c.setAnswer, QJsonObject{{"stdout", "{\"saved\": true}"}}});
        const qsizetype before = engine.calls().size();
        USPSKeysModel model;
        // The space before and the space and tab after are there to be cut: the engine must
        // receive "k1".
        model.setClientID(" k1 \t");
        model.setSecret("s1");
        ASSERT_TRUE(model.canSave());
        model.save();
        ASSERT_TRUE(callsReach(engine, before + 2));
        // The engine being done does not mean the model has read the answer, so this waits for the
        // model itself. It ends in the failing cases too, as every case scripts a true status.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.saved(); }, kWaitUSPSKeysModel));
        const QList<QJsonObject> calls = engine.calls().mid(before);
        EXPECT_EQ(engine.callArgs().mid(before), (QList<QStringList>{{"usps-keys", "set"}, {"usps-keys", "status"}}));
        // Compared as exact text, so key order and the lack of spaces count as well as the values.
        EXPECT_EQ(calls[0]["stdin"].toString(), R"({"client_id":"k1","client_secret":"s1"})");
        EXPECT_EQ(calls[1]["stdin"].toString(), "");
        // The environment is the program's own.
        EXPECT_EQ(calls[0]["env"].toObject()["PATH"].toString(), QProcessEnvironment::systemEnvironment().value("PATH"));
        EXPECT_EQ(model.note(), c.note);
        // Both fields are emptied even in the cases where saving failed.
        EXPECT_EQ(model.clientID(), "");
        EXPECT_EQ(model.secret(), "");
        qputenv("VESK_ROOT", root);
    }
}

// Here spacing does not matter, unlike in the note after saving; only a JSON object whose "saved"
// is a real boolean true counts, not "true", 1 or [true].
TEST(USPSKeysModel, TheStatusIsTheAnswersBooleanSavedElseFalse)
{
    struct Case {
        const char* answer;
        bool saved;
    } cases[] = {
        {R"({"saved": true})", true},
        {R"({"saved":true,"other":1})", true},
        {R"({"saved": false})", false},
        {R"({"saved": "true"})", false},
        {R"({"saved": 1})", false},
        {R"({})", false},
        {R"([true])", false},
        {"keyring: no such service", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(USPSKeysModel::savedIn(c.answer), c.saved) << c.answer;

    // Both streams come through one pipe: a word on standard error spoils the object.
    EngineRoot engine;
    // One answer per refresh below. The last goes in as Base64 because a lone 0xff byte is never
    // valid UTF-8 and cannot be written as JSON text.
    engine.script("usps-keys", QJsonArray{QJsonObject{{"stdout", "{\"saved\": true}"}},
                                          QJsonObject{{"stdout", "{\"saved\": true}"}, {"stderr", "warning"}},
                                          QJsonObject{{"stdoutBase64", QString::fromLatin1(QByteArray("{\"saved\": true}\xff").toBase64())}}});
    USPSKeysModel model;
    model.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.saved(); }, kWaitUSPSKeysModel));
    model.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.saved(); }, kWaitUSPSKeysModel));
    model.refresh();  // text that is not UTF-8 reads as empty
    // saved() is already false, so there is no change to wait for; the third call is counted
    // instead, and the events processed after it.
    ASSERT_TRUE(callsReach(engine, 3));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.saved());
    EXPECT_EQ(model.note(), "");
}

TEST(USPSKeysModel, RemoveNotesItWhateverTheEngineSaysAndAsksForTheStatus)
{
    EngineRoot engine;
    // The first answer makes saved() true, so that the later fall to false can be seen.
    engine.script("usps-keys", QJsonArray{QJsonObject{{"stdout", "{\"saved\": true}"}},
                                          QJsonObject{{"stderr", "nothing to remove"}, {"exit", 3}},
                                          QJsonObject{{"stdout", "{\"saved\": false}"}}});
    USPSKeysModel model;
    model.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.saved(); }, kWaitUSPSKeysModel));
    model.remove();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.saved(); }, kWaitUSPSKeysModel));
    EXPECT_EQ(model.note(), "Removed from your keyring.");
    EXPECT_EQ(engine.callArgs(),
              (QList<QStringList>{{"usps-keys", "status"}, {"usps-keys", "remove"}, {"usps-keys", "status"}}));
    EXPECT_TRUE(engine.waitUntilDone());
}

// Both fields are filled, so save() stops for want of an engine and not because canSave() is
// false.
TEST(USPSKeysModel, WithoutAnEngineNothingStartsAndTheFieldsStay)
{
    const QByteArray root = qgetenv("VESK_ROOT");
    qunsetenv("VESK_ROOT");
    AppInfo::setForTesting(QJsonObject{});
    USPSKeysModel model;
    model.setClientID("k1");
    model.setSecret("s1");
    model.save();
    model.refresh();
    model.remove();
    // Checked before events are processed, while a process that had been started would still be
    // counted.
    EXPECT_EQ(Proc::unfinished(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.clientID(), "k1");
    EXPECT_EQ(model.secret(), "s1");
    EXPECT_EQ(model.note(), "");
    AppInfo::setForTesting(std::nullopt);
    qputenv("VESK_ROOT", root);
}

// A newline is not trimmed, so "\n" counts as a filled field and can be saved.
TEST(USPSKeysModel, OnlySpacesAndTabsAreTrimmed)
{
    struct Case {
        const char* id;
        const char* secret;
        bool canSave;
    } cases[] = {
        {"k", "s", true}, {"   ", "s", false}, {"k", " \t ", false}, {"", "", false}, {"\n", "s", true},
    };
    for (const Case& c : cases) {
        USPSKeysModel model;
        model.setClientID(c.id);
        model.setSecret(c.secret);
        EXPECT_EQ(model.canSave(), c.canSave) << c.id << "/" << c.secret;
    }
    EXPECT_EQ(USPSKeysModel::trimmed(" \tk 1\t "), "k 1");
    EXPECT_EQ(USPSKeysModel::trimmed("k\n"), "k\n");
}
