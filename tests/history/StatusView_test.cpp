/*
 * Follows transcripts from their bytes through StatusReader and StatusModel to the texts, marks
 * and row widgets of StatusView. Most of the tests fix the time with a FakeClock, because a
 * running step's label is reckoned from its start to now. A static check publishes a read once,
 * while the live test lets the model watch the file and calls its tick by hand. The transcripts
 * lie under the test home, and the renders are saved as pictures.
 */
#include "history/StatusLines.h"
#include "history/StatusModel.h"
#include "history/StatusReader.h"
#include "history/StatusTranscript.h"
#include "history/view/StatusRowView.h"
#include "history/view/StatusView.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "ui/ThinkingDots.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace StatusTranscript;
using State = StatusRow::State;
using Tint = StatusLines::Mark::Tint;

namespace {

const QDateTime t0StatusView(QDate(2026, 12, 12), QTime(14, 0, 0), Qt::UTC);
// Times in these tests are seconds from this base, so an expected duration is a plain subtraction
// of two offsets.
QDateTime atStatusView(int seconds) { return t0StatusView.addSecs(seconds); }

// The offsets are optional rather than zero by default, because 0 is a real time here: the base
// itself. A missing one leaves the row's field empty.
StatusRow row(const QString& id, const QString& title, State state, std::optional<int> started = {},
              std::optional<int> ended = {})
{
    StatusRow r{id, title, state, {}, {}};
    if (started) r.started = atStatusView(*started);
    if (ended) r.ended = atStatusView(*ended);
    return r;
}

QString transcript(const QString& name, const QByteArray& bytes)
{
    // The file is rewritten from scratch, so two transcripts in one test need different names.
    const QString path = TestHome::path() + "/" + name + ".jsonl";
    replace(path, bytes);
    return path;
}

// A model that has read the transcript once, as a panel's first read does.
void show(StatusModel& model, const QString& path)
{
    StatusReader reader(path);
    reader.update();
    model.setSession(StatusSession{"id", "Session", path, {}});
    model.publish(reader);
}

// Every mark: done, failed, stopped... and two working steps, then a new prompt's pending task.
QByteArray everyMark()
{
    // The prompt is long on purpose of the layout: callers see it whole in askText, and it opens
    // the turn to which the steps below belong.
    QByteArray b = user("Fix the failing build on the login page and make sure every test passes again before the "
                        "release goes out tonight",
                        atStatusView(0));
    // Step a runs from second 5 to its result at 9, which gives "done · 4s".
    b += assistant({toolUse("a", "Read", {{"file_path", "/src/app/login.ts"}})}, atStatusView(5));
    b += user(QJsonArray{result("a")}, atStatusView(9));
    b += assistant({toolUse("b", "Bash", {{"command", "npm test -- --runInBand src/app/login.test.ts --coverage"}})}, atStatusView(10));
    // The result carries is_error, so b counts as failed, after 42 - 10 = 32 seconds.
    b += user(QJsonArray{result("b", true)}, atStatusView(42));
    // Steps c and d get no result here, so they are still working. With the clock at second 75
    // they read 75 - 50 = 25s and 75 - 60 = 15s.
    b += assistant({toolUse("c", "Edit", {{"file_path", "/src/app/login.ts"}})}, atStatusView(50));
    b += assistant({toolUse("d", "Grep", {{"pattern", "handleSubmit"}})}, atStatusView(60));
    return b;
}

}  // namespace

TEST(StatusLines, MarksAndLabels)
{
    // Working rows have no end and are measured against this clock: started at 0, row 2 reads 75
    // seconds, "1m 15s". Without a start, as in row 3, the label has no time at all.
    FakeClock clock(atStatusView(75));
    struct Case {
        StatusRow row;
        QString symbol;
        Tint tint;
        qreal opacity;
        QString label;
        bool struck;
    };
    // Ended rows use end minus start and ignore the clock: 70 - 10 gives "1m 0s". An end before
    // the start is not clamped, so 67 - 70 gives "-3s". The pending row has both times and still
    // reads just "to do".
    const std::vector<Case> cases{
        {row("1", "a", State::pending, 0, 10), "circle", Tint::ink, 0.4, "to do", false},
        {row("2", "b", State::working, 0), "", Tint::orange, 1.0, "working \u00b7 1m 15s", false},
        {row("3", "c", State::working), "", Tint::orange, 1.0, "working", false},
        {row("4", "d", State::stopped, 10, 70), "pause.circle", Tint::ink, 0.5, "stopped \u00b7 1m 0s", false},
        {row("5", "e", State::done, 0, 4), "checkmark.circle.fill", Tint::green, 1.0, "done \u00b7 4s", true},
        {row("6", "f", State::done), "checkmark.circle.fill", Tint::green, 1.0, "done", true},
        {row("7", "g", State::failed, 70, 67), "xmark.circle.fill", Tint::red, 1.0, "failed \u00b7 -3s", false},
    };
    for (const Case& c : cases) {
        // The checks below are shared by all the cases; the row's id in the trace tells which one
        // failed.
        SCOPED_TRACE(c.row.id.toStdString());
        const StatusLines::Line line = StatusLines::line(c.row);
        EXPECT_EQ(line.mark.symbol, c.symbol);
        // An empty symbol and the dots go together: a working row has no symbol name and says so
        // through dots().
        EXPECT_EQ(line.mark.dots(), c.symbol.isEmpty());
        EXPECT_EQ(line.mark.tint, c.tint);
        EXPECT_DOUBLE_EQ(line.mark.opacity, c.opacity);
        EXPECT_EQ(line.status, c.label);
        EXPECT_EQ(line.struck, c.struck);
        EXPECT_EQ(line.title, c.row.title);
    }
}

TEST(StatusLines, Texts)
{
    EXPECT_EQ(StatusLines::menuLabel(std::nullopt), "Pick a session");
    EXPECT_EQ(StatusLines::menuLabel(StatusSession{"i", "Login fix", "/p", ""}), "Login fix");
    EXPECT_EQ(StatusLines::header(true), "Task");
    EXPECT_EQ(StatusLines::header(false), "Step");
    // With nothing hidden the text is empty, not a count of zero.
    EXPECT_EQ(StatusLines::earlier(0), "");
    EXPECT_EQ(StatusLines::earlier(1), "1 earlier steps done");
    EXPECT_EQ(StatusLines::earlier(3), "3 earlier steps done");
    // Here the flag tells whether there is a session to show, whereas for header and footnote it
    // tells whether the rows come from a task list.
    EXPECT_EQ(StatusLines::empty(true), "Nothing yet this turn.");
    EXPECT_EQ(StatusLines::empty(false), "No Claude Code session found.");
    EXPECT_EQ(StatusLines::footnote(true), "Its task list, live.");
    EXPECT_EQ(StatusLines::footnote(false), "No task list in this session: these are its steps this turn, live.");
}

TEST(StatusView, WithoutASessionItSaysSo)
{
    EngineRoot engine;  // there, but it finds no session
    StatusModel model;
    StatusView view(&model);
    EXPECT_EQ(view.menuText(), "Pick a session");
    EXPECT_TRUE(view.sessionMenu()->actions().isEmpty());
    EXPECT_EQ(view.askText(), "");
    EXPECT_EQ(view.headerText(), "Step");
    EXPECT_EQ(view.earlierText(), "");
    EXPECT_EQ(view.emptyText(), "No Claude Code session found.");
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_EQ(view.footnoteText(), "No task list in this session: these are its steps this turn, live.");
    // The width stays 300 whatever the content, which the rendered pictures are checked for as
    // well.
    EXPECT_EQ(view.sizeHint().width(), 300);
    Render::save(Render::grab(&view, view.sizeHint()), "status-no-session");
}

TEST(StatusView, StepsWithEveryMark)
{
    FakeClock clock(atStatusView(75));
    StatusModel model;
    show(model, transcript("marks", everyMark()));
    StatusView view(&model);
    EXPECT_EQ(view.menuText(), "Session");
    EXPECT_TRUE(view.askText().startsWith("Fix the failing build"));
    EXPECT_EQ(view.headerText(), "Step");
    EXPECT_EQ(view.emptyText(), "");
    // Stops the test on a wrong count, because the lines below index the rows.
    ASSERT_EQ(view.rowCount(), 4);
    // In transcript order: 9 - 5, 42 - 10, then the two open steps against the clock, 75 - 50 and
    // 75 - 60.
    const QStringList status{"done \u00b7 4s", "failed \u00b7 32s", "working \u00b7 25s", "working \u00b7 15s"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(view.rowView(i)->statusText(), status[i]) << i;
    EXPECT_TRUE(view.rowView(0)->title()->struck());
    EXPECT_FALSE(view.rowView(1)->title()->struck());  // failed: not struck
    EXPECT_EQ(view.rowView(0)->title()->text(), "Read login.ts");
    EXPECT_EQ(view.rowView(2)->markView()->mark().symbol, "");
    const QImage image = Render::grab(&view, view.sizeHint());
    EXPECT_EQ(image.width(), 300);
    // The paper shows at the corners.
    EXPECT_EQ(image.pixelColor(2, 2).rgb(), StatusView::paper().rgb());
    Render::save(image, "status-steps");

    // A stopped step: silent for more than five minutes.
    clock.set(atStatusView(60 + 301));
    // The transcript's last line is at second 60 and the clock now stands at 361, so the silence
    // is 301 seconds, one more than five minutes. The file is unchanged; reading it again under
    // the later clock is what turns the open steps into stopped ones.
    StatusReader again(model.session()->path);
    again.update();
    model.publish(again);
    // Step d started at second 60 and is ended at that last sign of life, not at the present time,
    // so it reads 0s rather than 5m 1s.
    EXPECT_EQ(view.rowView(3)->statusText(), "stopped \u00b7 0s");
    EXPECT_EQ(view.rowView(3)->markView()->mark().symbol, "pause.circle");
    Render::save(Render::grab(&view, view.sizeHint()), "status-steps-stopped");
}

TEST(StatusView, ATaskListWithAPendingTaskThatStarted)
{
    FakeClock clock(atStatusView(30));
    QByteArray b = user("Ship the release", atStatusView(0));
    b += assistant({toolUse("w1", "TodoWrite", {{"todos", QJsonArray{
        QJsonObject{{"content", "Update the changelog"}, {"status", "completed"}},
        QJsonObject{{"content", "Bump the version in every package manifest of the repository and its examples"},
                    {"status", "in_progress"}},
        QJsonObject{{"content", "Tag the release"}, {"status", "in_progress"}}}}})}, atStatusView(3));
    // Back to pending after it had started: still "to do" without a time.
    b += assistant({toolUse("w2", "TodoWrite", {{"todos", QJsonArray{
        QJsonObject{{"content", "Update the changelog"}, {"status", "completed"}},
        QJsonObject{{"content", "Bump the version in every package manifest of the repository and its examples"},
                    {"status", "in_progress"}},
        QJsonObject{{"content", "Tag the release"}, {"status", "pending"}}}}})}, atStatusView(5));
    StatusModel model;
    show(model, transcript("tasks", b));
    StatusView view(&model);
    EXPECT_EQ(view.headerText(), "Task");
    EXPECT_EQ(view.footnoteText(), "Its task list, live.");
    ASSERT_EQ(view.rowCount(), 3);
    // The first task was completed when it was first seen, so its start and end are the same
    // moment.
    EXPECT_EQ(view.rowView(0)->statusText(), "done \u00b7 0s");
    // The start from the first list at second 3 survives the second one: 30 - 3 = 27s, where a
    // restart at 5 would give 25s.
    EXPECT_EQ(view.rowView(1)->statusText(), "working \u00b7 27s");
    EXPECT_EQ(view.rowView(2)->statusText(), "to do");
    // The row still holds its start, so the bare "to do" above comes from its state and not from a
    // missing time.
    ASSERT_TRUE(model.rows()[2].started);
    // The long title keeps to two lines.
    EXPECT_EQ(view.rowView(1)->title()->heightForWidth(150), 2 * QFontMetrics(StatusType::callout()).lineSpacing());
    Render::save(Render::grab(&view, view.sizeHint()), "status-tasks");
}

TEST(StatusView, TwentyStepsShowTwelveUnderTheEarlierLine)
{
    // Later than the last result at second 21, so all twenty steps are finished and none is left
    // running.
    FakeClock clock(atStatusView(25));
    QByteArray b = user("Run every check", atStatusView(0));
    for (int i = 1; i <= 20; ++i) {
        b += assistant({toolUse(QString("s%1").arg(i), "Bash", {{"command", QString("step %1").arg(i)}})}, atStatusView(i));
        // Step i is answered at second i + 1, the moment the next one starts.
        b += user(QJsonArray{result(QString("s%1").arg(i))}, atStatusView(i + 1));
    }
    StatusModel model;
    show(model, transcript("twenty", b));
    StatusView view(&model);
    EXPECT_EQ(view.rowCount(), 12);
    // Twelve of the twenty rows are shown and 20 - 12 = 8 are counted away, so the first row is
    // step 9. Its title puts "Run" before the command.
    EXPECT_EQ(view.earlierText(), "8 earlier steps done");
    EXPECT_EQ(view.rowView(0)->title()->text(), "Run step 9");
}

TEST(StatusView, UpdatesInPlaceAndKeepsTheMenuOpen)
{
    FakeClock clock(atStatusView(75));
    const QString path = transcript("live", everyMark());
    const QString other = transcript("other", user("Something else", atStatusView(0)));
    StatusModel model;
    // The view is built while the model has no session yet, so what it shows later must reach it
    // through the model's changes.
    StatusView view(&model);
    view.show();
    model.watch(StatusSession{"id", "Live one", path, {}});
    // watch does not have the rows at hand on return; the wait runs the event loop until the first
    // read is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ready(); }, 60000));
    ASSERT_EQ(view.rowCount(), 4);
    // These pointers are compared after the updates: a view that rebuilt its rows would fail, and
    // would leave them dangling.
    const StatusRowView* first = view.rowView(0);
    const StatusRowView* working = view.rowView(3);
    EXPECT_EQ(working->statusText(), "working \u00b7 15s");

    // The menu is open while ticks and new lines come in.
    QMenu* menu = view.sessionMenu();
    // No sessions have been loaded yet, so the menu opens empty. popup returns at once, where exec
    // would block the test until the menu closed.
    ASSERT_TRUE(menu->actions().isEmpty());
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));

    // The clock goes from 75 to 85, so step d, started at 60, now reads 25s.
    clock.advance(10);
    model.onTick();  // nothing new: the time advances
    EXPECT_EQ(working->statusText(), "working \u00b7 25s");
    // The result is stamped 80 while the clock says 85. The label becomes 80 - 60 = 20s, so the
    // time comes from the transcript and not from when the line was noticed. The tick has taken
    // the line in before it returns.
    append(path, user(QJsonArray{result("d")}, atStatusView(80)));
    model.onTick();
    EXPECT_EQ(view.rowView(3), working);
    EXPECT_EQ(view.rowView(0), first);
    EXPECT_EQ(working->statusText(), "done \u00b7 20s");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(view.sessionMenu(), menu);

    // Picking a session from the menu follows it.
    menu->hide();
    // The engine answers "history" with this JSON on its standard output. Live one ends a minute
    // after Other, which puts Other second in the menu.
    EngineRoot engine;
    engine.script("history", QJsonObject{{"stdout", QString::fromUtf8(QJsonDocument(QJsonArray{
        QJsonObject{{"id", "id"}, {"path", path}, {"inApp", true}, {"title", "Live one"}, {"end", "2026-12-12T14:01:00Z"}},
        QJsonObject{{"id", "o"}, {"path", other}, {"inApp", true}, {"title", "Other"}, {"end", "2026-12-12T14:00:00Z"}},
    }).toJson())}});
    // Captured by reference and set when the answer has been handled, so it must outlive the wait
    // below.
    bool loaded = false;
    model.loadSessions([&] { loaded = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 60000));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Other");
    menu->actions()[1]->trigger();
    // The session changes as soon as the action fires, but its transcript still has to be read,
    // hence another wait.
    EXPECT_EQ(model.session()->id, "o");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ready(); }, 60000));
    EXPECT_EQ(view.menuText(), "Other");
    // The other transcript holds a prompt and no steps, so there is a session and an ask but no
    // rows.
    EXPECT_EQ(view.emptyText(), "Nothing yet this turn.");
    EXPECT_EQ(view.askText(), "Something else");
    EXPECT_EQ(view.rowCount(), 0);
    // Ends the following of the file while the view and the engine are still alive.
    model.stop();
}
