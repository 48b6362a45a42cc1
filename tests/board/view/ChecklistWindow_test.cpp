// The board windows over the stand-in engine: one window per key, titles that
// follow the board's name, reloads on every open, the first workspace, and
// the dock's toggle.
#include "../BoardFixtures.h"
#include "board/FirstWorkspace.h"
#include "board/view/ChecklistWindow.h"
#include "board/view/ChecklistWindowView.h"
#include "support/FakeAlerts.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/EngineRoot.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {

// Gives the whole argument list of one show call, with the scope between --json and the double
// dash: {"--repo", "/src/tools"} becomes checklist --by vuxel --json --repo /src/tools -- show.
// The counts below compare complete lists, so a changed flag or order here makes them all come out
// as 0.
QStringList showCall(const QStringList& scope)
{
    return QStringList{"checklist", "--by", "vuxel", "--json"} + scope + QStringList{"--", "show"};
}

// Sets what the engine prints for show. It has to run before the open whose load should get the
// reply; a second call in the same test changes the answer for later loads, which is how the first
// test renames its board.
void answerShow(EngineRoot& engine, const QString& reply)
{
    engine.script(QStringLiteral("checklist"), QJsonObject{{"verbs", QJsonObject{{"show", QJsonObject{{"stdout", reply}}}}}});
}

int countOf(const EngineRoot& engine, const QStringList& call)
{
    return int(engine.callArgs().count(call));
}

// The wait runs the event loop, so a reply can arrive and change the title. It returns as soon as
// the title matches; 20 seconds is just the limit for a slow machine.
bool titled(QWidget* w, const QString& title)
{
    return QTest::qWaitFor([&] { return w->windowTitle() == title; }, 20000);
}

// Activation is granted by the window system some time after it is asked for, so it has to be
// waited for and not read at once.
bool active(QWidget* w)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 5000);
}

void writeWorkspaces(const QByteArray& text)
{
    // The folder must exist before the open below, which creates a file but not its parent
    // directories.
    QDir().mkpath(TestHome::path() + "/.vesk");
    QFile f(TestHome::path() + "/.vesk/workspaces.json");
    // ASSERT_TRUE leaves just this helper, not the test that called it. Truncate matters because
    // the table test writes texts of different lengths to the same file: leftovers of a longer one
    // would spoil the next case.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

}  // namespace

TEST(ChecklistWindow, AMissionHasOneWindowTitledByItsMissionThenItsBoard)
{
    EngineRoot engine;
    // The name is a path, and the title takes its last part: /home/me/.vesk/agents/news shows as
    // "news".
    answerShow(engine, boardReply({card(1, "now")}, {{"name", "/home/me/.vesk/agents/news"}}));
    ChecklistWindow::open(QStringLiteral("news"), QStringLiteral("Morning news"));
    QWidget* window = ChecklistWindow::window("mission:news");
    ASSERT_TRUE(window);
    // Read before the test runs the event loop, so this is still the title given to open. The
    // engine's name replaces it a few lines down.
    EXPECT_EQ(window->windowTitle(), "Morning news · Checklist");
    EXPECT_EQ(window->size(), QSize(1100, 620));
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(titled(window, "news · Checklist"));
    ChecklistModel* board = ChecklistWindow::board("mission:news");
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->showAll());
    EXPECT_EQ(countOf(engine, showCall({"--mission", "news"})), 1);

    // Closing only hides; opening again brings the same window back and reloads,
    // with the title as it was.
    window->close();
    EXPECT_FALSE(window->isVisible());
    ChecklistWindow::open(QStringLiteral("news"), QStringLiteral("Another title"));
    EXPECT_EQ(ChecklistWindow::window("mission:news"), window);
    EXPECT_EQ(ChecklistWindow::board("mission:news"), board);
    EXPECT_TRUE(window->isVisible());
    // "Another title" is not used: once the engine has named the board, reopening keeps that name
    // while the reload runs.
    EXPECT_EQ(window->windowTitle(), "news · Checklist");
    ASSERT_TRUE(settle(*board));
    EXPECT_EQ(countOf(engine, showCall({"--mission", "news"})), 2);

    // A new name from the engine is followed.
    answerShow(engine, boardReply({card(1, "now")}, {{"name", "digest"}}));
    // The argument is the first title again, yet the window ends up as "digest": the engine's name
    // wins over the one passed in.
    ChecklistWindow::open(QStringLiteral("news"), QStringLiteral("Morning news"));
    EXPECT_TRUE(titled(window, "digest · Checklist"));
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ChecklistWindow, ARepositoryBoardStartsUntitledAndShowsEveryRepo)
{
    EngineRoot engine;
    // One card belongs to web and the other names no repo, while the reply itself says web. A
    // board narrowed to web would lose the second card, so the size of 2 below proves that it was
    // not.
    answerShow(engine, boardReply({card(1, "now", {{"repo", "web"}}), card(2, "backlog")}, {{"name", "/src/tools"}, {"repo", "web"}}));
    // This model belongs to the test and dies with it. The window has to keep a board of its own,
    // which the ASSERT_NE below checks, and that is why the repository is read twice.
    ChecklistModel given;
    given.load(QStringLiteral("/src/tools"));
    ChecklistWindow::open(given);
    QWidget* window = ChecklistWindow::window("repo:/src/tools");
    ASSERT_TRUE(window);
    // No title is passed for a repository, so until the reply comes there is nothing in front of
    // the separator.
    EXPECT_EQ(window->windowTitle(), " · Checklist");
    ASSERT_TRUE(titled(window, "tools · Checklist"));
    ChecklistModel* board = ChecklistWindow::board("repo:/src/tools");
    ASSERT_NE(board, &given);
    ASSERT_TRUE(settle(*board));
    EXPECT_TRUE(board->showAll());
    EXPECT_EQ(board->filter(), std::nullopt);  // not narrowed to the reply's repo
    EXPECT_EQ(board->items().size(), 2);
    EXPECT_EQ(ChecklistWindow::content("repo:/src/tools")->caption()->text(),
              "2 items = 1 now + 0 detours + 1 backlog + 0 done + 0 dropped");

    // Another key, another window.
    ChecklistWindow::open(QStringLiteral("news"), QStringLiteral("News"));
    EXPECT_NE(ChecklistWindow::window("mission:news"), window);
    ASSERT_TRUE(settle(*ChecklistWindow::board("mission:news")));
    // The board handed over read once too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return countOf(engine, showCall({"--repo", "/src/tools"})) == 2; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ChecklistWindow, TheFirstWorkspaceByName)
{
    // Has to come before the loop, which writes the file and never removes it.
    EXPECT_EQ(FirstWorkspace::folder(), std::nullopt);  // no file
    using Pair = std::optional<std::pair<QString, QString>>;
    // In the cases with two entries beta is written first, so alpha being chosen shows that the
    // name decides and not the place in the file. When alpha has no usable folder the result is
    // nullopt: the search does not go on to beta's /b.
    const struct {
        const char* text;
        Pair expected;
    } cases[] = {
        {R"({"beta": {"folder": "/b"}, "alpha": {"folder": "/a", "repos": ["x"]}})", std::make_pair(QString("alpha"), QString("/a"))},
        {R"({"beta": {"folder": "/b"}, "alpha": {"name": "no folder"}})", std::nullopt},
        {R"({"beta": {"folder": "/b"}, "alpha": {"folder": 7}})", std::nullopt},
        {R"({"beta": {"folder": "/b"}, "alpha": "not an object"})", std::nullopt},
        {R"({})", std::nullopt},
        {R"(["alpha"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        writeWorkspaces(c.text);
        EXPECT_EQ(FirstWorkspace::folder(), c.expected) << c.text;
    }
}

TEST(ChecklistWindow, TheDockTogglesTheWorkspaceBoard)
{
    EngineRoot engine;
    FakeAlerts alerts;
    answerShow(engine, boardReply({card(1, "now")}, {{"name", "main"}, {"workspace", "main"}}));
    writeWorkspaces(R"({"main": {"folder": "/work/main"}})");
    // The key is made from the workspace's folder, not from its name "main".
    const QString key = "repo:/work/main";

    ChecklistWindow::toggleWorkspace();
    QWidget* window = ChecklistWindow::window(key);
    ASSERT_TRUE(window);
    // The toggle acts on whether its window is the active one, so each step settles the activation
    // before toggling again.
    ASSERT_TRUE(active(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(engine, showCall({"--repo", "/work/main"})) == 2; }, 20000));
    // Both reads of the first toggle are in by now, so this is a firm base: the next toggle must
    // bring the count to 2 + 2 = 4.
    const int shows = 2;

    // Behind another window: brought to the front and reloaded.
    QWidget other;
    // A second top-level window takes the activation away. Without it the next toggle would find
    // the board active and close it.
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(active(&other));
    ChecklistWindow::toggleWorkspace();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(active(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return countOf(engine, showCall({"--repo", "/work/main"})) == shows + 2; }, 20000));

    // The active window of the active application: closed.
    ChecklistWindow::toggleWorkspace();
    EXPECT_FALSE(window->isVisible());
    // Counted afresh after the closing, so the last wait measures just the two reads of the
    // reopening.
    const int before = countOf(engine, showCall({"--repo", "/work/main"}));
    ChecklistWindow::toggleWorkspace();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ChecklistWindow::window(key), window);
    // The board the toggle hands over reads once too, then the window's own board.
    EXPECT_TRUE(QTest::qWaitFor([&] { return countOf(engine, showCall({"--repo", "/work/main"})) == before + 2; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ChecklistWindow, WithoutAWorkspaceTheEngineRootThenNothing)
{
    EngineRoot engine;
    answerShow(engine, boardReply({}));
    ChecklistWindow::toggleWorkspace();
    // This test writes no workspaces.json, so the toggle falls back to the engine's root folder,
    // and the key carries that path.
    ASSERT_TRUE(ChecklistWindow::window("repo:" + engine.path()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return countOf(engine, showCall({"--repo", engine.path()})) == 2; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());

    qputenv("VESK_ROOT", "");
    ChecklistWindow::toggleWorkspace();
    // With neither a workspace nor a root there is still a window. Its key ends at the colon and
    // its board has an empty repo.
    QWidget* bare = ChecklistWindow::window("repo:");
    ASSERT_TRUE(bare);
    EXPECT_EQ(ChecklistWindow::board("repo:")->repo(), QString(""));
}

TEST(ChecklistWindow, TheChecklistFlagOpensThatRepositorysBoard)
{
    EngineRoot engine;
    engine.script("checklist", QJsonObject{{"verbs", QJsonObject{{"show", QJsonObject{{"stdout", R"({"name": "/src/tools", "items": []})"}}}}}});
    ChecklistWindow::openRepo("/src/tools");
    QWidget* window = ChecklistWindow::window("repo:/src/tools");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == "tools · Checklist"; }, 20000));
    // The flag's board reads once, then the window's own.
    const QStringList show{"checklist", "--by", "vuxel", "--json", "--repo", "/src/tools", "--", "show"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().count(show) == 2; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());
}
