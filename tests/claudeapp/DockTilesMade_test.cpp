// The dock's agent tiles: each updated once a refresh, made as they scroll into view,
// a picture of the dock that leaves the user's alone, and the settings button.
#include "DockBench.h"

using namespace dockbench;

// A refresh of the store that brings new agents and new runs at once touches each
// tile once, not once for the agents and again for the runs.
TEST(DockGrid, EachTileIsUpdatedOncePerRefresh)
{
    Bench bench;
    Overlay overlay(false);
    overlay.expandForPicture();
    auto view = bench.view(overlay);
    ASSERT_EQ(view->agentTiles().size(), 3);
    struct Count : QObject {
        QHash<QObject*, int> updates;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::ToolTipChange && qobject_cast<AgentButton*>(o)) ++updates[o];
            return false;
        }
    } count;
    qApp->installEventFilter(&count);
    bench.data.agent("tracker", "Agent tracker.");
    bench.data.run("writer", "20261214-110000").status("done");
    bench.store->refresh();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&count);
    ASSERT_EQ(view->agentTiles().size(), 4);
    EXPECT_EQ(tileOf(*view, "writer")->toolTip(), "Writer: 1 new");
    for (AgentButton* b : view->agentTiles()) EXPECT_EQ(count.updates.value(b), 1) << qPrintable(b->agent().name);
}

// The start brings the store's first agents in once the panel is made and before it
// is shown: the panel catches up then, and the rebuild it had queued does nothing again.
TEST(DockGrid, AChangeCaughtUpOnBeforeTheFirstFrameRebuildsTheTilesOnce)
{
    Bench bench;
    Overlay overlay(false);
    overlay.expandForPicture();
    auto view = bench.view(overlay);
    QCoreApplication::processEvents();
    const int rebuilds = view->agentRebuilds();
    bench.data.agent("tracker", "Agent tracker.");
    bench.store->refresh();
    view->catchUp();
    EXPECT_EQ(view->agentTiles().size(), 4);
    EXPECT_EQ(view->agentRebuilds(), rebuilds + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->agentRebuilds(), rebuilds + 1);
    // Caught up already: nothing to do.
    view->catchUp();
    EXPECT_EQ(view->agentRebuilds(), rebuilds + 1);
}

// Many agents: the grid is as tall as all their tiles, but only the tiles in view
// are made; scrolled down, the rest are made in the store's order, each once.
TEST(DockGrid, TilesAreMadeAsTheyScrollIntoViewEachOnce)
{
    Bench bench(0);
    QStringList all;
    for (int i = 0; i < 40; ++i) {
        all << QString::asprintf("agent%02d", i);
        bench.data.agent(all.last(), "Works.");
    }
    bench.store->refresh();
    Overlay overlay(false);
    overlay.expandForPicture();
    auto view = bench.view(overlay);
    view->show();
    QCoreApplication::processEvents();
    settle();
    ASSERT_EQ(view->agentTileCount(), 40);
    const QList<AgentButton*> first = view->agentTiles();
    ASSERT_GT(first.size(), 0);
    EXPECT_LT(first.size(), 20);
    // The column is measured for every tile, not only those made.
    EXPECT_GT(overlay.gridHeight(), 20 * (DockTileButton::height + 8));
    EXPECT_EQ(view->teamChatTile()->pos(), QPoint(0, 20 * (DockTileButton::height + 8)));
    QList<QPointer<AgentButton>> kept;
    for (AgentButton* b : first) kept << b;

    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (int at = bar->value(); at <= bar->maximum(); at += 40) bar->setValue(at);
    bar->setValue(bar->maximum());
    QStringList names;
    for (AgentButton* b : view->agentTiles()) names << b->agent().name;
    EXPECT_EQ(names, all);
    EXPECT_EQ(view->findChildren<AgentButton*>().size(), 40);
    for (qsizetype i = 0; i < kept.size(); ++i) EXPECT_EQ(kept.at(i).data(), view->agentTiles().at(i));
    // Each in its place, two to a row.
    for (qsizetype i = 0; i < 40; ++i)
        EXPECT_EQ(view->agentTiles().at(i)->pos(),
                  QPoint(int(i % 2) * (DockTileButton::width + 8), int(i / 2) * (DockTileButton::height + 8)));
    EXPECT_TRUE(view->agentTiles().last()->isVisibleTo(view.get()));

    // A refresh that brings a new first agent keeps every tile made and makes one.
    bench.data.agent("aaa", "First.");
    bench.store->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->agentTiles().size(), 41);
    EXPECT_EQ(view->agentTiles().first()->agent().name, "aaa");
    for (const QPointer<AgentButton>& b : kept) EXPECT_TRUE(b);
    EXPECT_EQ(view->findChildren<AgentButton*>().size(), 41);
}

TEST(DockGrid, APictureOfTheDockLeavesTheUsersDockAlone)
{
    Snapshot::setSettleForTesting([](double) { QCoreApplication::processEvents(); });
    Defaults::shared().setBool("dock.expanded", false);
    Bench bench(5);
    ScopedEnv root("VESK_ROOT", bench.root.path().toUtf8());
    const std::pair<QByteArray, int> cases[] = {{"2", 2}, {"abc", 5}};
    for (const auto& [tiles, shown] : cases) {
        ScopedEnv limit("VESK_TILES", tiles);
        auto picture = OverlayPicture::picture();
        EXPECT_TRUE(picture->overlay().expanded());
        EXPECT_EQ(picture->view()->agentTiles().size(), shown) << tiles.toStdString();
        EXPECT_TRUE(picture->view()->teamChatTile());
        EXPECT_GT(picture->sizeHint().height(), 300);

        const QString path = TestHome::path() + "/dock-" + tiles + ".png";
        Rendering::write("dock-dark", path);
        const auto bytes = Files::contents(path);
        ASSERT_TRUE(bytes.hasValue()) << tiles.toStdString();
        const QImage image = QImage::fromData(*bytes, "PNG");
        // The dock at its own size in the middle of the scene's frame.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(260, 900));
        Render::save(image, "dock-picture-" + QString(tiles));
    }
    EXPECT_EQ(Defaults::shared().boolean("dock.expanded"), std::optional<bool>(false));
    Snapshot::setSettleForTesting({});
}

TEST(DockGrid, TheSettingsButtonOpensAndClosesTheSettingsWindow)
{
    Bench bench;
    Navigation::install(std::make_unique<ShellNavigation>());  // the button goes through it
    Overlay overlay(false);
    auto view = bench.view(overlay);
    QAbstractButton* settings = view->headerButton("settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->toolTip(), "Settings. Click again to close");
    settings->click();
    SettingsWindow* window = SettingsWindow::existing();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(window->isVisible());
    settings->click();
    EXPECT_FALSE(window->isVisible());
    settings->click();
    EXPECT_TRUE(window->isVisible());
    window->close();
    Navigation::install(nullptr);
}
