// The Claude Code lists from the engine's `commands` document, against the
// stand-in engine: decoding whole or not at all, the note, failures, refresh.
#include "prompts/CommandsModel.h"

#include "support/EngineRoot.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs CommandsModel against a scripted engine and checks the lists, the note and the log
// afterwards. A test scripts the engine's answer, load() asks for the document and waits for the
// process to end, and names() flattens the model for comparison. The model outlives several loads
// within a test, so each check also shows whether an answer replaced the earlier state or left it
// alone. The script has to be set before the call that is meant to receive it.
constexpr int kWait = 30000;  // a bound on events; nothing waits for time to pass

// Usage and description are derived from the name, so expected values can be worked out: "/deploy"
// gives "/deploy [args]" and "does /deploy".
QJsonObject command(const QString& name, const QString& kind = "built-in")
{
    return {{"name", name}, {"usage", name + " [args]"}, {"kind", kind}, {"what", "does " + name}};
}

// Undefined leaves the "custom" key out, while Null writes it with a null value. The decoder
// accepts both as not custom, so the helper has to keep them apart.
QJsonObject action(const QString& group, const QString& name, const QString& keys, const QJsonValue& custom = QJsonValue::Undefined)
{
    QJsonObject a{{"group", group}, {"action", name}, {"keys", keys}, {"what", "does " + name}};
    if (!custom.isUndefined()) a.insert("custom", custom);
    return a;
}

// The valid document that the failing ones are cut from. Its three actions cover "custom" left
// out, true and null, and the "unknown" key shows that extra parts do no harm.
QJsonObject doc(const QString& fetched = "2 March", bool keybindings = false)
{
    return {{"fetched", fetched},
            {"keybindings", keybindings},
            {"commands", QJsonArray{command("/clear"), command("/deploy", "your command")}},
            {"actions", QJsonArray{action("Chat", "chat:submit", "Enter"), action("Chat", "chat:stash", "Ctrl+S", true),
                                   action("App", "app:quit", "(unbound)", QJsonValue::Null)}},
            {"quick", QJsonArray{QJsonObject{{"keys", "!"}, {"what", "run a shell command"}}}},
            {"unknown", "ignored"}};
}

// Output and exit code are set separately, so a valid document can also come from a run that
// fails.
QJsonObject prints(const QJsonObject& document, int exit = 0)
{
    return {{"stdout", QString::fromUtf8(QJsonDocument(document).toJson())}, {"exit", exit}};
}

// Loads and waits until the engine has answered and been reaped.
void load(CommandsModel& model, const EngineRoot& engine)
{
    // Counted before the request, because one engine serves several loads in a test; waiting for
    // just any call would be satisfied by an earlier one.
    const qsizetype before = engine.calls().size();
    model.loadDoc();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() > before; }, kWait));
    ASSERT_TRUE(engine.waitUntilDone());
    // Lets events still queued after the process ended reach the model before the caller reads it.
    QCoreApplication::processEvents();
}

// The order is commands, actions, quick keys, with a star on custom actions. The standard document
// gives 2 + 3 + 1 = 6 names.
QStringList names(const CommandsModel& model)
{
    QStringList out;
    for (const CodeCommand& c : model.code()) out << c.name;
    for (const CodeAction& a : model.actions()) out << a.action + (a.custom ? "*" : "");
    for (const QuickKey& q : model.quick()) out << q.keys;
    return out;
}

}  // namespace

TEST(CommandsDoc, TheDocumentFillsTheListsAndTheNote)
{
    EngineRoot engine;
    engine.script("commands", prints(doc()));
    CommandsModel model;
    QSignalSpy changed(&model, &CommandsModel::docChanged);
    load(model, engine);
    EXPECT_EQ(engine.callArgs().last(), QStringList{"commands"});
    // One signal covers the whole document, not one for each list.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(names(model), (QStringList{"/clear", "/deploy", "chat:submit", "chat:stash*", "app:quit", "!"}));
    EXPECT_EQ(model.code()[1], (CodeCommand{"/deploy", "/deploy [args]", "your command", "does /deploy"}));
    EXPECT_EQ(model.docNote(), "Built-ins from the Claude Code docs, fetched 2 March. Yours from ~/.claude/skills and "
                               "commands. You haven't changed any keys (no ~/.claude/keybindings.json).");

    // Both notes; the fetched text goes in as it is, an empty one leaves nothing between.
    struct Case { const char* fetched; bool keybindings; const char* note; } cases[] = {
        {"today, 09:12", true, "Built-ins from the Claude Code docs, fetched today, 09:12. Yours from ~/.claude/skills "
                               "and commands. Keys include your ~/.claude/keybindings.json."},
        {"", false, "Built-ins from the Claude Code docs, fetched . Yours from ~/.claude/skills and commands. You "
                    "haven't changed any keys (no ~/.claude/keybindings.json)."},
    };
    for (const Case& c : cases) {
        engine.script("commands", prints(doc(c.fetched, c.keybindings)));
        load(model, engine);
        EXPECT_EQ(model.docNote(), c.note) << c.fetched;
    }

    // Empty lists empty the model and still set the note.
    engine.script("commands", prints({{"fetched", "x"}, {"keybindings", true}, {"commands", QJsonArray{}},
                                      {"actions", QJsonArray{}}, {"quick", QJsonArray{}}}));
    // The model still holds the six names of the previous load, so an empty result shows that
    // lists are replaced and not merged.
    load(model, engine);
    EXPECT_TRUE(names(model).isEmpty());
    EXPECT_TRUE(model.docNote().startsWith("Built-ins from the Claude Code docs, fetched x."));
}

TEST(CommandsDoc, ADocumentMissingAnyPartOrOfTheWrongKindChangesNothingAndIsNotLogged)
{
    EngineRoot engine;
    engine.script("commands", prints(doc()));
    CommandsModel model;
    load(model, engine);
    const QStringList before = names(model);
    const QString note = model.docNote();
    // Makes sure that the comparisons below are against a filled model; with an empty one,
    // "unchanged" would prove nothing.
    ASSERT_EQ(before.size(), 6);

    // The changed documents say "later" where the loaded one says "2 March", so one taken even in
    // part would show in the note.
    const auto without = [](const QString& key) {
        QJsonObject d = doc("later");
        d.remove(key);
        return d;
    };
    QJsonObject noUsage = doc("later");
    QJsonObject bare = command("/x");
    bare.remove("usage");
    // A good entry stands before the bad one: "/y" must not get in either, since one faulty entry
    // rejects the whole document.
    noUsage["commands"] = QJsonArray{command("/y"), bare};
    QJsonObject nullName = doc("later");
    nullName["commands"] = QJsonArray{QJsonObject{{"name", QJsonValue::Null}, {"usage", "u"}, {"kind", "k"}, {"what", "w"}}};
    QJsonObject badCustom = doc("later");
    // A string is refused for "custom", although null and a missing key are accepted.
    badCustom["actions"] = QJsonArray{action("Chat", "a", "k", "yes")};
    QJsonObject numberFetched = doc("later");
    numberFetched["fetched"] = 3;
    QJsonObject quickNotList = doc("later");
    quickNotList["quick"] = QJsonObject{};
    // The documents built by prints() come with exit code 0, so only their content can be the
    // reason for refusing them. The last three are JSON cut short, no output, and a list where an
    // object is expected.
    const QList<QJsonObject> answers{
        prints(without("keybindings")), prints(without("fetched")), prints(without("quick")), prints(noUsage),
        prints(nullName), prints(badCustom), prints(numberFetched), prints(quickNotList),
        QJsonObject{{"stdout", "{\"fetched\": \"cut short"}}, QJsonObject{{"stdout", ""}}, QJsonObject{{"stdout", "[]"}},
    };
    for (const QJsonObject& answer : answers) {
        engine.script("commands", answer);
        load(model, engine);
        EXPECT_EQ(names(model), before) << QJsonDocument(answer).toJson().toStdString();
        EXPECT_EQ(model.docNote(), note);
    }
    EXPECT_TRUE(TestHome::logLines("vesk").isEmpty()) << TestHome::readLog().toStdString();
}

TEST(CommandsDoc, AFailingEngineIsLoggedAndChangesNothing)
{
    EngineRoot engine;
    engine.script("commands", prints(doc()));
    CommandsModel model;
    load(model, engine);
    // The document is valid and would change the note; exit code 1 alone keeps it out.
    engine.script("commands", prints(doc("later", true), 1));
    load(model, engine);
    EXPECT_TRUE(model.docNote().contains("fetched 2 March"));
    EXPECT_EQ(TestHome::logLines("vesk"), QStringList{"vesk commands failed"});
}

TEST(CommandsDoc, RefreshFetchesThenLoadsAndEndsAlsoWhenItFails)
{
    EngineRoot engine;
    // The first call (the refresh) fails; the load after it prints the new lists.
    engine.script("commands", QJsonArray{QJsonObject{{"exit", 1}}, prints(doc("just now", true))});
    CommandsModel model;
    QSignalSpy refreshing(&model, &CommandsModel::refreshingChanged);
    model.refreshFromDocs();
    // The flag is already set when the call returns, before the event loop has turned.
    EXPECT_TRUE(model.refreshing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.refreshing(); }, kWait));
    // Two changes: once on and once off.
    EXPECT_EQ(refreshing.count(), 2);
    // The end of the refresh does not mean that the lists have arrived, so the note gets a wait of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.docNote().isEmpty(); }, kWait));
    EXPECT_TRUE(model.docNote().contains("fetched just now."));
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{{"commands", "refresh"}, {"commands"}}));
    // Only the refresh is logged, and its failure does not stop the load that follows.
    EXPECT_EQ(TestHome::logLines("vesk"), QStringList{"vesk commands refresh failed"});
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(CommandsDoc, WithoutAnEngineTheRefreshStillEndsAndTheListsStay)
{
    EngineRoot engine;
    engine.script("commands", prints(doc()));
    CommandsModel model;
    load(model, engine);
    const QStringList before = names(model);

    // No engine root: nothing starts, and the refresh ends all the same.
    {
        ScopedEnv root("VESK_ROOT", "");
        model.refreshFromDocs();
        EXPECT_TRUE(model.refreshing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.refreshing(); }, kWait));
        QCoreApplication::processEvents();
    }
    // An engine root whose program cannot start.
    {
        // Declared before the variable that points to it, so the folder is removed only after that
        // scope guard is gone.
        QTemporaryDir empty;
        ScopedEnv root("VESK_ROOT", empty.path().toUtf8());
        model.refreshFromDocs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.refreshing(); }, kWait));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(names(model), before);
    // The one call is the load at the top; neither refresh, nor a load after it, reached the
    // engine.
    EXPECT_EQ(engine.calls().size(), 1);
    // A program that never started leaves no line in the log, unlike one that ran and returned a
    // failing exit code.
    EXPECT_TRUE(TestHome::logLines("vesk").isEmpty()) << TestHome::readLog().toStdString();
}

TEST(CommandsDoc, ALargeDocumentIsReadWhileTheEngineWrites)
{
    // Far more than a pipe holds: the engine could not end if nobody read it meanwhile.
    QJsonArray commands;
    // Each entry prints as more than 100 bytes, so 3000 of them pass 300,000, against the 65,536
    // that a Linux pipe holds by default.
    for (int i = 0; i < 3000; ++i) commands << command(QStringLiteral("/command-%1").arg(i), "synced from a friend");
    QJsonObject big = doc();
    big["commands"] = commands;
    EngineRoot engine;
    engine.script("commands", prints(big));
    CommandsModel model;
    load(model, engine);
    // Checked with ASSERT because last() on an empty list is not allowed. The numbering starts at
    // 0, so the last of 3000 is 2999.
    ASSERT_EQ(model.code().size(), 3000);
    EXPECT_EQ(model.code().last().name, "/command-2999");
}
