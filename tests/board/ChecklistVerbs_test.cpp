// The board's verbs over the stand-in engine: the exact argument lists, the
// refusals and their alerts, dragged cards, and what happens without an engine.
#include "BoardFixtures.h"
#include "support/FakeAlerts.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>

namespace {

// What each call to the engine begins with here, whether it reads the board or changes it.
const QStringList head{"checklist", "--by", "vuxel"};
// The read that follows a verb. It asks for JSON, which the verbs do not.
const QStringList showChecklistVerbs{"checklist", "--by", "vuxel", "--json", "--repo", "/r", "--", "show"};

// The tail holds what follows the scope: the options, the double dash, then the verb and its
// words.
QStringList verbChecklistVerbs(const QStringList& tail)
{
    return head + QStringList{"--repo", "/r"} + tail;
}

// A board of /r with one card per list, answered by "show" every time;
// `verbs` adds the other verbs' answers.
void script(EngineRoot& engine, const QJsonObject& verbs = {}, const QJsonObject& boardKeys = {})
{
    // The "show" answer is inserted after the copy, so it replaces any "show" a caller puts among
    // the verbs.
    QJsonObject all = verbs;
    // Card 6 sits in a list the board does not know, for the refused drop. Card 7 is tagged for
    // another repository, so a filter can hide the rest.
    all.insert("show", QJsonObject{{"stdout", boardReply({card(1, "backlog"), card(2, "now"), card(3, "detours"),
                                                          card(4, "done"), card(5, "dropped"), card(6, "someday"),
                                                          card(7, "backlog", {{"repo", "web"}})}, boardKeys)}});
    engine.script(QStringLiteral("checklist"), QJsonObject{{"verbs", all}});
}

// The calls after the first `skip` ones.
QList<QStringList> callsAfter(const EngineRoot& engine, qsizetype skip)
{
    // Skipping exactly as many calls as were made gives an empty list.
    return engine.callArgs().mid(skip);
}

}  // namespace

TEST(ChecklistVerbs, ActSendsTheVerbThenReadsTheBoard)
{
    EngineRoot engine;
    FakeAlerts alerts;
    script(engine);
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    // The second list goes before the double dash and the first after it, though the arguments
    // come in the opposite order. The load above was call 0, so one call is skipped in the
    // comparison.
    board.act({"accept", "12"}, {"--to", "now", "--estimate", "4h"});
    ASSERT_TRUE(settle(board));
    EXPECT_EQ(callsAfter(engine, 1), (QList<QStringList>{
        {"checklist", "--by", "vuxel", "--repo", "/r", "--to", "now", "--estimate", "4h", "--", "accept", "12"}, showChecklistVerbs}));
    EXPECT_TRUE(alerts.shown().isEmpty());

    // The mission scope wins over a repository, for verbs too.
    board.load(QStringLiteral("/r"), QStringLiteral("m1"));
    ASSERT_TRUE(settle(board));
    board.act({"start", "2"});
    ASSERT_TRUE(settle(board));
    // Call 4, after the first load, the accept, its read and the mission load.
    EXPECT_EQ(engine.callArgs().at(4), (head + QStringList{"--mission", "m1", "--", "start", "2"}));
}

TEST(ChecklistVerbs, ARefusalIsShownAsItCameThenTheBoardIsReadAgain)
{
    EngineRoot engine;
    FakeAlerts alerts;
    // An array answers successive calls of the same verb in turn: the first start fails with a
    // message, the second fails without one.
    script(engine, {{"start", QJsonArray{QJsonObject{{"exit", 1}, {"stderr", "  no such card\n"}}, QJsonObject{{"exit", 3}}}}});
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    board.act({"start", "9"});
    ASSERT_TRUE(settle(board));
    board.act({"start", "9"});
    ASSERT_TRUE(settle(board));
    ASSERT_EQ(alerts.shown().size(), 2);
    EXPECT_EQ(alerts.shown().at(0).message, "Not done");
    EXPECT_EQ(alerts.shown().at(0).informative, "  no such card\n");  // untrimmed
    // With nothing on the error output there is still a sentence to show, whatever the exit code
    // was.
    EXPECT_EQ(alerts.shown().at(1).informative, "The checklist refused that.");
    // The board is read again after each refusal too, so what it shows does not rest on a guess
    // about what the verb did.
    EXPECT_EQ(callsAfter(engine, 1), (QList<QStringList>{verbChecklistVerbs({"--", "start", "9"}), showChecklistVerbs, verbChecklistVerbs({"--", "start", "9"}), showChecklistVerbs}));
}

TEST(ChecklistVerbs, ARunPastItsLimitIsARefusalThatSaysSo)
{
    EngineRoot engine;
    FakeAlerts alerts;
    script(engine, {{"done", QJsonObject{{"delay", 30}}}});
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    // Set after the first load has ended, so that the load still runs under the usual limit.
    board.setTimeLimit(300);
    board.act({"done", "2"});
    // Only the verb runs against the short limit: the read that follows it must not
    // also run out of time on a busy machine.
    board.setTimeLimit(60000);
    ASSERT_TRUE(settle(board));
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().informative, ChecklistModel::timedOutText());
    // Read again: the verb may have gone through. The killed child may record its
    // call after the new read's, so the order of the two is not asserted.
    EXPECT_TRUE(engine.waitUntilDone());
    // One read from the load and one after the timeout.
    EXPECT_EQ(engine.callArgs().count(showChecklistVerbs), 2);
}

TEST(ChecklistVerbs, ActManySendsInOrderAndSumsUpTheRefusals)
{
    EngineRoot engine;
    FakeAlerts alerts;
    // Answers in the order of sending: card 3 is refused, card 5 goes through and card 7 is
    // refused.
    script(engine, {{"accept", QJsonArray{QJsonObject{{"exit", 1}, {"stderr", "\tno \n"}}, QJsonObject{},
                                          QJsonObject{{"exit", 1}, {"stderr", "no"}}}}});
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    board.setSelection({7, 3, 5});
    // The ids come as 7, 3, 5 and go out in ascending order. The function builds the verb for each
    // id, while the options are the same for the whole batch.
    board.actMany({7, 3, 5}, [](const QString& id) { return QStringList{"accept", id}; }, {"--to", "now"});
    ASSERT_TRUE(settle(board));
    // One read at the end serves the three cards, and a refusal in the middle does not stop the
    // ones after it.
    EXPECT_EQ(callsAfter(engine, 1), (QList<QStringList>{verbChecklistVerbs({"--to", "now", "--", "accept", "3"}),
                                                         verbChecklistVerbs({"--to", "now", "--", "accept", "5"}),
                                                         verbChecklistVerbs({"--to", "now", "--", "accept", "7"}), showChecklistVerbs}));
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().message, "2 not done");
    // Each refusal is trimmed to fit on a line of its own, so a tab and a line break around "no"
    // disappear. A single verb's refusal is shown untrimmed instead.
    EXPECT_EQ(alerts.shown().first().informative, "#3: no\n#7: no");
    // The selection is emptied even though two cards were refused, because the engine did answer
    // for each of them.
    EXPECT_TRUE(board.selection().isEmpty());
    EXPECT_EQ(board.picked(), std::nullopt);

    // No ids: nothing sent, nothing shown, the selection emptied, the board read again.
    board.setSelection({2});
    board.actMany({}, [](const QString& id) { return QStringList{"done", id}; });
    ASSERT_TRUE(settle(board));
    // Five calls are skipped: the load, three accepts and their read.
    EXPECT_EQ(callsAfter(engine, 5), (QList<QStringList>{showChecklistVerbs}));
    EXPECT_EQ(alerts.shown().size(), 1);
    EXPECT_TRUE(board.selection().isEmpty());
}

TEST(ChecklistVerbs, AddIdeaTrimsAndNamesTheFilteredRepository)
{
    EngineRoot engine;
    FakeAlerts alerts;
    script(engine);
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    // The empty filter stands for cards without a tag, so it names no repository, just like no
    // filter at all. An idea that begins with dashes follows the double dash and is sent as text,
    // not as an option.
    const struct {
        const char* idea;
        std::optional<QString> filter;
        QStringList sent;  // empty: nothing
    } table[] = {
        {"  Fix the login \t", std::nullopt, verbChecklistVerbs({"--", "add", "Fix the login"})},
        {"Ship it", QStringLiteral(""), verbChecklistVerbs({"--", "add", "Ship it"})},
        {"Ship it", QStringLiteral("api"), verbChecklistVerbs({"--for", "api", "--", "add", "Ship it"})},
        {" \t ", QStringLiteral("api"), {}},
        {"--not a flag", std::nullopt, verbChecklistVerbs({"--", "add", "--not a flag"})},
    };
    for (const auto& row : table) {
        // The engine's record grows from row to row, so each row compares only what came after its
        // own start.
        const qsizetype before = engine.callArgs().size();
        board.setFilter(row.filter);
        board.setIdea(QString::fromUtf8(row.idea));
        board.addIdea();
        ASSERT_TRUE(settle(board));
        // A blank idea sends nothing, not even a read, and stays in the field exactly as typed.
        if (row.sent.isEmpty()) {
            EXPECT_EQ(engine.callArgs().size(), before) << row.idea;
            EXPECT_EQ(board.idea(), QString::fromUtf8(row.idea));  // the field keeps it
        } else {
            EXPECT_EQ(callsAfter(engine, before), (QList<QStringList>{row.sent, showChecklistVerbs})) << row.idea;
            EXPECT_EQ(board.idea(), "");
        }
    }
}

TEST(ChecklistVerbs, DroppedCardsSendWhatTheListsAllow)
{
    EngineRoot engine;
    FakeAlerts alerts;
    script(engine);
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    // Leaving the backlog is an accept, and changing between Now and Detours is a move. Done takes
    // cards from those two lists, and finished or dropped cards return through a reopen into Now.
    // Other pairs are refused with an alert, except that a card dropped where it already is, or an
    // id the board does not have, is passed over silently.
    const struct {
        QStringList payloads;
        const char* target;
        QStringList sent;     // empty: nothing
        const char* refused;  // the alert's message, or nothing
        const char* informative;
    } table[] = {
        {{"1"}, "now", verbChecklistVerbs({"--to", "now", "--", "accept", "1"}), nullptr, nullptr},
        {{"1"}, "detours", verbChecklistVerbs({"--to", "detours", "--", "accept", "1"}), nullptr, nullptr},
        {{"2"}, "detours", verbChecklistVerbs({"--to", "detours", "--", "move", "2"}), nullptr, nullptr},
        {{"3"}, "now", verbChecklistVerbs({"--to", "now", "--", "move", "3"}), nullptr, nullptr},
        {{"2"}, "done", verbChecklistVerbs({"--", "done", "2"}), nullptr, nullptr},
        {{"3"}, "done", verbChecklistVerbs({"--", "done", "3"}), nullptr, nullptr},
        {{"4"}, "now", verbChecklistVerbs({"--", "reopen", "4"}), nullptr, nullptr},
        {{"5"}, "now", verbChecklistVerbs({"--", "reopen", "5"}), nullptr, nullptr},
        {{"x", "2.0", " 2", "2"}, "now", {}, nullptr, nullptr},  // not decimal, then already there
        {{"99"}, "now", {}, nullptr, nullptr},                   // no such card
        {{"2"}, "backlog", {}, "Can't move #2 there", "Accepted items stay accepted. Drop it instead, with a reason."},
        {{"4"}, "detours", {}, "Can't move #4 there", "Reopen it into Now first."},
        {{"1"}, "done", {}, "Can't move #1 there", "Reopen it into Now first."},
        {{"6"}, "now", {}, "Can't move #6 there", "Reopen it into Now first."},
    };
    for (const auto& row : table) {
        const qsizetype calls = engine.callArgs().size();
        const qsizetype shown = alerts.shown().size();
        // The drop counts as taken even when it is refused or holds nothing usable, so the result
        // does not tell whether a verb was sent.
        EXPECT_TRUE(board.drop(row.payloads, QString::fromUtf8(row.target)));
        ASSERT_TRUE(settle(board));
        const QString what = row.payloads.join(',') + " onto " + row.target;
        // A refused or ignored drop changes nothing, so no read follows it either.
        if (row.sent.isEmpty())
            EXPECT_EQ(engine.callArgs().size(), calls) << what.toStdString();
        else
            EXPECT_EQ(callsAfter(engine, calls), (QList<QStringList>{row.sent, showChecklistVerbs})) << what.toStdString();
        if (row.refused) {
            ASSERT_EQ(alerts.shown().size(), shown + 1) << what.toStdString();
            EXPECT_EQ(alerts.shown().last().message, row.refused);
            EXPECT_EQ(alerts.shown().last().informative, row.informative);
        } else {
            EXPECT_EQ(alerts.shown().size(), shown) << what.toStdString();
        }
    }

    // Onto Dropped: a reason first; none, or only blanks, sends nothing.
    alerts.type(QStringLiteral("  stale  "));
    // The reason is asked for once per card, which makes two questions here, and both get the same
    // typed answer. Its blanks are trimmed before it is sent.
    board.drop({"2", "4"}, QStringLiteral("dropped"));
    ASSERT_TRUE(settle(board));
    ASSERT_EQ(alerts.questions().size(), 2);
    EXPECT_EQ(alerts.questions().first().message, "Why drop it?");
    EXPECT_EQ(alerts.questions().first().text, "");
    EXPECT_EQ(alerts.questions().first().buttons, (QStringList{"Drop", "Cancel"}));
    const QList<QStringList> sent = engine.callArgs();
    // The two cards are separate runs with no fixed order between them, so the test looks for each
    // call and not for a sequence.
    EXPECT_TRUE(sent.contains(verbChecklistVerbs({"--why", "stale", "--", "drop", "2"})));
    EXPECT_TRUE(sent.contains(verbChecklistVerbs({"--why", "stale", "--", "drop", "4"})));
    const qsizetype before = sent.size();
    alerts.type(QStringLiteral(" \t"));
    board.drop({"1"}, QStringLiteral("dropped"));
    alerts.type(QStringLiteral("later"));
    // Picks the second button, Cancel. The typed reason must not be sent then, although it is a
    // good one.
    alerts.answerWith(1);
    board.drop({"1"}, QStringLiteral("dropped"));
    ASSERT_TRUE(settle(board));
    EXPECT_EQ(engine.callArgs().size(), before);

    // A card hidden by the filter cannot be moved.
    alerts.answerWith(0);
    // Card 1 has no "web" tag, so the filter hides it, and a drop of its id is treated like one of
    // an unknown card.
    board.setFilter(QStringLiteral("web"));
    board.drop({"1"}, QStringLiteral("now"));
    EXPECT_EQ(board.runsPending(), 0);
    // A drop without any payload is taken as well.
    EXPECT_TRUE(board.drop({}, QStringLiteral("now")));
}

TEST(ChecklistVerbs, NoEngineRootStartsNothing)
{
    // Not even a bin/vesk in the working folder.
    const QString cwd = TestHome::path() + "/cwd";
    QDir().mkpath(cwd);
    QDir::setCurrent(cwd);
    // A working engine is put in the working folder on purpose: if the board fell back to that
    // folder, the call would be recorded here and the check for no calls would fail.
    EngineRoot here(cwd);
    script(here);
    // Comes after the fixture and its script are in place, so the variable is unset whatever they
    // did with it.
    qunsetenv("VESK_ROOT");
    FakeAlerts alerts;
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    // A load that cannot start leaves the board empty without an alert; the single alert counted
    // below belongs to the verb.
    EXPECT_EQ(board.name(), "");
    board.act({"start", "2"});
    ASSERT_TRUE(settle(board));
    EXPECT_TRUE(here.calls().isEmpty());
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().message, "Not done");
    EXPECT_EQ(alerts.shown().first().informative, "The engine could not be started (no engine root).");
}

TEST(ChecklistVerbs, AnEngineThatCannotStartIsSaidAndLosesNothing)
{
    const QString empty = TestHome::path() + "/empty-root";
    // The folder exists but holds no engine, so there is a root and the failure comes later, when
    // the process is started.
    QDir().mkpath(empty);
    qputenv("VESK_ROOT", empty.toUtf8());
    FakeAlerts alerts;
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));

    board.act({"start", "2"});
    ASSERT_TRUE(settle(board));
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().message, "Not done");
    // Just the beginning is compared, since the reason in the brackets comes from the system and
    // its wording can differ.
    EXPECT_TRUE(alerts.shown().first().informative.startsWith("The engine could not be started (failed to start: "));

    board.setIdea(QStringLiteral("  Keep me "));
    board.addIdea();
    ASSERT_TRUE(settle(board));
    // The idea returns trimmed, not as it was typed, because the trimmed text is what was to be
    // sent.
    EXPECT_EQ(board.idea(), "Keep me");  // back in the field

    board.setSelection({5, 9, 3});
    board.actMany({5, 9, 3}, [](const QString& id) { return QStringList{"done", id}; });
    ASSERT_TRUE(settle(board));
    // One alert each for the verb, the idea and the batch.
    ASSERT_EQ(alerts.shown().size(), 3);
    EXPECT_EQ(alerts.shown().last().message, "3 not done");
    const QStringList lines = alerts.shown().last().informative.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("#3: The engine could not be started ("));
    // Cards go out in ascending order, so 3 is tried first. When the engine does not start for it,
    // trying 5 and 9 would fail the same way, so they are reported without an attempt.
    EXPECT_EQ(lines.mid(1), (QStringList{"#5: not sent", "#9: not sent"}));
    // Unlike a batch the engine has answered, one that never reached it keeps its selection.
    EXPECT_EQ(board.selection(), (QSet<qint64>{5, 9, 3}));  // kept for another try
}

namespace {

// Alerts as the real dialog shows them: a modal loop that lets other events
// run. While the first alert is up, the test has another "show" answered.
class LoopingAlerts final : public Alerts {
public:
    // Runs inside the first alert, in place of a user who leaves the dialog open while other work
    // goes on.
    std::function<void()> whileShown;
    QList<Alert> shown;
    int show(const Alert& alert) override
    {
        shown << alert;
        // The hook is emptied before it is called, so a further alert, even one raised from within
        // the hook, does not run it again.
        if (auto fn = std::exchange(whileShown, nullptr)) fn();
        return 0;
    }
    TextAnswer ask(const TextQuestion&) override { return {}; }
};

}  // namespace

TEST(ChecklistVerbs, AnOpenAlertHoldsTheBoard)
{
    EngineRoot engine;
    LoopingAlerts alerts;
    Alerts::setForTesting(&alerts);
    // The first read gives one card and the next gives two, so the number of cards on the board
    // tells which reply has been applied.
    engine.script(QStringLiteral("checklist"),
                  QJsonObject{{"verbs", QJsonObject{{"start", QJsonObject{{"exit", 1}, {"stderr", "busy"}}},
                                                    {"show", QJsonArray{QJsonObject{{"stdout", boardReply({card(1, "now")})}},
                                                                        QJsonObject{{"stdout", boardReply({card(1, "now"), card(2, "now")})}}}}}}});
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    ASSERT_EQ(board.everything().size(), 1);
    // Starts as false, so the test also fails if the alert never came up and the hook did not run.
    bool heldWhileShown = false;
    alerts.whileShown = [&] {
        board.load();  // answered while the alert is up
        // Waiting here keeps the event loop running, so the reply can arrive while the alert's
        // function has not returned yet. A count of 1 means it has arrived and is being held back.
        const bool answered = QTest::qWaitFor([&] { return board.answersWaiting() == 1; }, 20000);
        // Still one card at this point: the two-card reply is there but has not touched the board.
        heldWhileShown = answered && board.everything().size() == 1;
    };
    board.act({"start", "1"});
    ASSERT_TRUE(settle(board));
    // The alerts object is local to this test, so the pointer to it is taken back before the
    // object goes away.
    Alerts::setForTesting(nullptr);
    EXPECT_TRUE(heldWhileShown);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.first().informative, "busy");
    EXPECT_EQ(board.everything().size(), 2);  // applied once the alert was answered
    // Nothing may stay behind once the alert is closed, or the board would go on showing old
    // cards.
    EXPECT_EQ(board.answersWaiting(), 0);
}
