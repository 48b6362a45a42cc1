/*
 * Opens live status panels inside the test process, and also runs the program itself to draw a
 * transcript into a PNG and print a summary line. Panels share a count of open ones, which decides
 * their position and appears in the log, so a test that opens panels closes them again before it
 * ends. The VESK_ROOT variable is shared by the process too: tests without an engine unset it, and
 * fakes take the place of the workspace and accessibility services.
 */
#include "base/Files.h"
#include "base/Proc.h"
#include "history/StatusModel.h"
#include "history/StatusReader.h"
#include "history/StatusTranscript.h"
#include "history/view/StatusView.h"
#include "history/view/StatusWindows.h"
#include "support/EngineRoot.h"
#include "support/FakeAccessibility.h"
#include "support/FakeWorkspaces.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace StatusTranscript;

namespace {

const QDateTime t0StatusWindows(QDate(2026, 12, 12), QTime(14, 0, 0), Qt::UTC);
// Offsets in seconds from a fixed UTC moment; they order the transcript lines and date them.
QDateTime atStatusWindows(int seconds) { return t0StatusWindows.addSecs(seconds); }

QString write(const QString& name, const QByteArray& bytes)
{
    // The name includes the extension, unlike a bare title, because titles and program output are
    // tested on the file's own name.
    const QString path = TestHome::path() + "/" + name;
    replace(path, bytes);
    return path;
}

StatusModel* modelOf(QWidget* panel)
{
    // The panel must contain a StatusView: findChild gives null otherwise, and the call through it
    // would crash.
    return panel->findChild<StatusView*>()->model();
}

// Runs the program's developer mode and answers its output.
ProcResult renderStatus(const QString& transcript, const QString& png)
{
    ProcOptions options;
    // The child draws without a display, so the test needs no window system for it.
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    // Runs an event loop until the process has ended, so callers get the finished result as from a
    // plain call.
    return QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--render-status", transcript, png}, options));
}

}  // namespace

TEST(StatusWindows, PanelsStepInAndCountWhatIsOpen)
{
    // With no engine to ask, the panels pick no session by themselves, and the test decides below
    // what the model watches.
    qunsetenv("VESK_ROOT");
    FakeWorkspaces workspaces;
    FakeAccessibility access;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A panel is placed 40 in from the corner of the area, plus 24 for each panel already open:
    // 100 + 40 = 140 and 30 + 40 = 70 for the first, and 40 + 2 * 24 = 88 from the corner of an
    // empty rectangle for the third.
    EXPECT_EQ(StatusWindows::placement(QRect(100, 30, 800, 600), 0), QPoint(140, 70));
    EXPECT_EQ(StatusWindows::placement(QRect(), 2), QPoint(88, 88));

    QWidget* first = StatusWindows::newSticky();
    QWidget* second = StatusWindows::newSticky();
    EXPECT_EQ(first->pos(), available.topLeft() + QPoint(40, 40));
    // One panel was open when this one was placed, hence 40 + 24 = 64.
    EXPECT_EQ(second->pos(), available.topLeft() + QPoint(64, 64));
    EXPECT_EQ(StatusWindows::openCount(), 2);
    EXPECT_TRUE(TestHome::readLog().contains(" live status: opened (1 open)\n"));
    EXPECT_TRUE(TestHome::readLog().contains(" live status: opened (2 open)\n"));

    // A tool window above the others that takes no focus, on every workspace.
    EXPECT_EQ(first->windowType(), Qt::Tool);
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(first->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Live status");
    EXPECT_EQ(first->width(), 300);
    // One request for each panel, in the order of opening; the size is asserted because the next
    // line indexes the list.
    ASSERT_EQ(workspaces.asked.size(), 2);
    EXPECT_EQ(workspaces.asked[0], first->windowHandle());
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);

    // QPointer turns null when its object is deleted, so these can be asked after the close, when
    // the raw pointer may no longer be used.
    QPointer<QWidget> closing(first);
    QPointer<StatusModel> model(modelOf(first));
    model->watch(StatusSession{"s", "S", write("s.jsonl", user("Hi", atStatusWindows(0))), {}});
    // Watching a session is what gives the model its timer; without one the check after the close
    // would prove nothing.
    ASSERT_TRUE(model->timer());
    EXPECT_TRUE(first->close());
    // Holds if the model is gone, has no timer or has a stopped one: a closed panel must not go on
    // ticking, whether or not it has been deleted yet.
    EXPECT_FALSE(model && model->timer() && model->timer()->isActive());
    // The count falls with the close itself and does not wait for the deletion.
    EXPECT_EQ(StatusWindows::openCount(), 1);
    QWidget* third = StatusWindows::newSticky();
    // The position follows the number of open panels, not free places: with one left open, the
    // third lands on the same 64 as the second.
    EXPECT_EQ(third->pos(), available.topLeft() + QPoint(64, 64));
    // The second and the third panel were each the second one open, so the same line is logged
    // twice.
    EXPECT_TRUE(TestHome::readLog().count(" live status: opened (2 open)\n") == 2);
    // Deletion asked for with deleteLater waits for the event loop; this carries it out now, so
    // that the pointers can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closing);  // the closed panel and its model are gone
    EXPECT_FALSE(model);
    second->close();
    third->close();
    EXPECT_EQ(StatusWindows::openCount(), 0);
}

// No engine to ask for sessions: the panel says what is missing where its steps would be.
TEST(StatusWindows, WithoutTheEngineThePanelSaysItIsMissing)
{
    qunsetenv("VESK_ROOT");
    FakeWorkspaces workspaces;
    FakeAccessibility access;
    QWidget* panel = StatusWindows::newSticky();
    // Gives events queued by opening the panel a turn before its texts are read.
    QCoreApplication::processEvents();
    auto* view = panel->findChild<StatusView*>();
    EXPECT_EQ(panel->windowTitle(), "Live status");
    EXPECT_EQ(view->menuText(), "Pick a session");
    EXPECT_TRUE(view->sessionMenu()->actions().isEmpty());
    EXPECT_EQ(view->emptyText(), "Tromble's engine is missing: VESK_ROOT is not set. Install the engine, set VESK_ROOT to "
                                 "its folder (the one that holds bin/vesk) and start Tromble again.");
    EXPECT_EQ(view->footnoteText(), "No task list in this session: these are its steps this turn, live.");
    // No session is followed, so there is nothing to tick for.
    EXPECT_FALSE(modelOf(panel)->timer());
    panel->close();
}

TEST(StatusWindows, APanelFollowsTheNewestSessionAndIsTitledByIt)
{
    EngineRoot engine;
    FakeWorkspaces workspaces;
    FakeAccessibility access;
    const QString path = write("newest.jsonl", user("Fix the login form", atStatusWindows(0)));
    // The engine lists the older session first. The panel must go by the end times and take "new",
    // of 12 December, over "old", of 1 December.
    engine.script("history", QJsonObject{{"stdout", QString::fromUtf8(QJsonDocument(QJsonArray{
        QJsonObject{{"id", "old"}, {"path", "/nowhere.jsonl"}, {"inApp", true}, {"title", "Old"}, {"end", "2026-12-01T10:00:00Z"}},
        QJsonObject{{"id", "new"}, {"path", path}, {"inApp", true}, {"title", "Login"}, {"end", "2026-12-12T10:00:00Z"}},
    }).toJson())}});
    QWidget* panel = StatusWindows::newSticky();
    // Logged as soon as the loading starts, before any session is known.
    EXPECT_TRUE(TestHome::readLog().contains(" live status: opened (1 open)\n"));
    EXPECT_EQ(panel->windowTitle(), "Live status");
    StatusModel* model = modelOf(panel);
    // The sessions and then the transcript arrive after newSticky has returned, which is why the
    // title above is still the plain one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->ready(); }, 60000));
    EXPECT_EQ(panel->windowTitle(), "Live status \u00b7 Login");
    EXPECT_EQ(model->session()->id, "new");
    auto* view = panel->findChild<StatusView*>();
    EXPECT_EQ(view->askText(), "Fix the login form");
    EXPECT_EQ(view->sessionMenu()->actions().size(), 2);
    // The panel is as tall as its content.
    EXPECT_EQ(panel->size(), view->sizeHint());
    Render::save(panel->grab().toImage(), "status-panel");
    // Another session picked from the menu: the title stays.
    view->sessionMenu()->actions()[1]->trigger();
    // "old" was first in the engine's list but second in the menu, so the menu runs from newest to
    // oldest. Its file does not exist, and the pick still goes through.
    EXPECT_EQ(model->session()->id, "old");
    EXPECT_EQ(panel->windowTitle(), "Live status \u00b7 Login");
    panel->close();
}

TEST(StatusWindows, SummaryLines)
{
    // Seventy characters, of which the summary keeps sixty: 30 of x and 30 of é. Since é takes two
    // bytes in UTF-8, a cut by bytes would come out shorter.
    QByteArray b = user(QString("x").repeated(30) + QString("é").repeated(40), atStatusWindows(0));
    // Two tool uses in one assistant line make two rows; just the first is answered, hence "2
    // rows, 1 done".
    b += assistant({toolUse("a", "Read", {{"file_path", "/a"}}), toolUse("b", "Read", {{"file_path", "/b"}})}, atStatusWindows(1));
    b += user(QJsonArray{result("a")}, atStatusWindows(2));
    const QString path = write("sum.jsonl", b);
    StatusReader reader(path);
    reader.update();
    StatusModel model;
    model.publish(reader);
    EXPECT_EQ(StatusWindows::summary(reader, model),
              "steps this turn: 2 rows, 1 done; ask: " + QString("x").repeated(30) + QString("é").repeated(30));
    b += assistant({toolUse("t", "TaskCreate", {{"subject", "Plan"}})}, atStatusWindows(3));
    // The new task's id travels beside the message, under toolUseResult, so it is passed as an
    // extra key and not inside the result block.
    b += user(QJsonArray{result("t")}, atStatusWindows(4), {{"toolUseResult", QJsonObject{{"task", QJsonObject{{"id", "1"}}}}}});
    replace(path, b);
    // A new reader starts from the top of the rewritten file. Once a task exists, the summary
    // counts the list and no longer the two Read steps.
    StatusReader tasks(path);
    tasks.update();
    model.publish(tasks);
    EXPECT_TRUE(StatusWindows::summary(tasks, model).startsWith("task list: 1 rows, 0 done; ask: xxx"));
}

TEST(StatusWindows, TheProgramDrawsATranscriptAndPrintsItsLine)
{
    QByteArray b = user("fix the failing build", atStatusWindows(0));
    b += assistant({toolUse("a", "Read", {{"file_path", "/src/a.ts"}})}, atStatusWindows(1));
    b += user(QJsonArray{result("a")}, atStatusWindows(2));
    b += assistant({toolUse("b", "Bash", {{"command", "make"}})}, atStatusWindows(3));
    b += user(QJsonArray{result("b", true)}, atStatusWindows(4));
    b += assistant({toolUse("c", "Grep", {{"pattern", "TODO"}})}, atStatusWindows(5));
    const QString transcript = write("abcdefghijkl.jsonl", b);
    const QString png = TestHome::path() + "/steps.png";
    const ProcResult r = renderStatus(transcript, png);
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    // Step a succeeded, b failed and c has no result: a failed step is a row but not a done one.
    // The line holds no durations, so it does not depend on the child's clock.
    EXPECT_EQ(r.out, "steps this turn: 3 rows, 1 done; ask: fix the failing build\n");
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 300);
    EXPECT_GT(image.height(), 150);
    EXPECT_EQ(image.pixelColor(1, 1).rgb(), StatusView::paper().rgb());

    // Twenty steps: twelve rows.
    QByteArray twenty = user("Run every check", atStatusWindows(0));
    for (int i = 1; i <= 20; ++i) {
        twenty += assistant({toolUse(QString("s%1").arg(i), "Bash", {{"command", QString("step %1").arg(i)}})}, atStatusWindows(i));
        // Steps 18 to 20 stay unanswered. The rows kept are steps 9 to 20, of which 9 to 17 are
        // done, so the line says 9 and not 17.
        if (i <= 17) twenty += user(QJsonArray{result(QString("s%1").arg(i))}, atStatusWindows(i + 1));
    }
    const ProcResult many = renderStatus(write("twenty.jsonl", twenty), TestHome::path() + "/twenty.png");
    EXPECT_EQ(many.out, "steps this turn: 12 rows, 9 done; ask: Run every check\n");
    EXPECT_GT(QImage(TestHome::path() + "/twenty.png").height(), image.height());

    // A task list.
    QByteArray todos = user("Ship it", atStatusWindows(0));
    // The second entry has no status at all; it is still a row, and not a done one.
    todos += assistant({toolUse("w", "TodoWrite", {{"todos", QJsonArray{
        QJsonObject{{"content", "One"}, {"status", "completed"}}, QJsonObject{{"content", "Two"}}}}})}, atStatusWindows(1));
    EXPECT_EQ(renderStatus(write("todos.jsonl", todos), TestHome::path() + "/todos.png").out,
              "task list: 2 rows, 1 done; ask: Ship it\n");
}

TEST(StatusWindows, AMissingTranscriptStillDrawsTheEmptyPanel)
{
    const QString png = TestHome::path() + "/empty.png";
    const ProcResult r = renderStatus(TestHome::path() + "/gone.jsonl", png);
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    // With no transcript the ask is empty, and the space after its colon remains before the line
    // break.
    EXPECT_EQ(r.out, "steps this turn: 0 rows, 0 done; ask: \n");
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 300);

    // Into a folder that is not there: nothing is written, the line is still printed.
    const QString nowhere = TestHome::path() + "/no/such/folder/x.png";
    const ProcResult lost = renderStatus(TestHome::path() + "/gone.jsonl", nowhere);
    EXPECT_TRUE(lost.ok());
    EXPECT_EQ(lost.out, "steps this turn: 0 rows, 0 done; ask: \n");
    // Neither the picture nor the first missing folder on its path is created, and the program
    // still ends with success.
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_FALSE(QFileInfo::exists(TestHome::path() + "/no"));
}

TEST(StatusWindows, TheRenderedPanelIsTitledByTheFileName)
{
    // The title is the file name without its last extension, cut to eight characters, and the
    // ellipsis follows even when nothing was cut, as with "ab". Earlier dots stay, as in
    // "abc.def", and é counts as one character.
    EXPECT_EQ(StatusWindows::titleFor("/t/abcdefghijkl.jsonl"), "abcdefgh…");
    EXPECT_EQ(StatusWindows::titleFor("/t/abc.def.jsonl"), "abc.def…");
    EXPECT_EQ(StatusWindows::titleFor("/t/ab"), "ab…");
    EXPECT_EQ(StatusWindows::titleFor("/t/été-2026-notes.jsonl"), "été-2026…");
}
