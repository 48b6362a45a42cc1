// The dock's rows and tiles: their order, the header, the permission notes, the
// badges of each edition, and a store refresh that keeps the press under way.
#include "DockBench.h"

using namespace dockbench;
using Row = DockTiles::Row;

TEST(DockGrid, AStoreRefreshKeepsTheTilesAndThePressUnderWay)
{
    Bench bench;
    Overlay overlay(false);
    auto view = bench.view(overlay);
    ASSERT_EQ(view->agentTiles().size(), 3);
    QPointer<AgentButton> scout = tileOf(*view, "scout");
    QPointer<TeamChatTile> team = view->teamChatTile();
    ASSERT_TRUE(scout);
    EXPECT_EQ(scout->toolTip(), "Scout: 2 new");
    view->show();
    QTest::mousePress(scout.data(), Qt::LeftButton);
    ASSERT_TRUE(scout->isDown());

    // Only the badge changes: the same tile, still pressed, with its new count.
    for (const StoreViews::Unread& u : bench.store->views().unreadRuns())
        if (u.run.id == "20261213-090000") bench.store->operations().markSeen({u.run});
    QCoreApplication::processEvents();
    ASSERT_TRUE(scout);
    EXPECT_EQ(tileOf(*view, "scout"), scout.data());
    EXPECT_TRUE(scout->isDown());
    EXPECT_EQ(scout->toolTip(), "Scout: 1 new");
    EXPECT_EQ(team.data(), view->teamChatTile());
    EXPECT_EQ(team->toolTip(), "Team chat: 2 new. Click again to close");
    QTest::mouseRelease(scout.data(), Qt::LeftButton);

    // A new agent gets a tile, a gone one loses its own; the others stay.
    QPointer<AgentButton> writer = tileOf(*view, "writer");
    ASSERT_TRUE(QDir(bench.data.agentDir("writer")).removeRecursively());
    bench.data.agent("zed", "Last.");
    bench.store->refresh();
    QCoreApplication::processEvents();
    QStringList names;
    for (AgentButton* b : view->agentTiles()) names << b->agent().name;
    EXPECT_EQ(names, (QStringList{"chat", "scout", "zed"}));
    EXPECT_TRUE(scout);
    EXPECT_FALSE(writer);
    EXPECT_EQ(team.data(), view->teamChatTile());
}

TEST(DockGrid, TheRowsInTheirOrderAndTheirTiles)
{
    Bench bench;
    QTemporaryDir shipped;
    for (const char* name : {"work", "chill"}) {
        QFile f(shipped.filePath(QString(name) + ".md"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("# ") + name + "\n\n> A lens\n\nBody.\n");
    }
    Overlay overlay(false);
    overlay.setLenses(LensStore(shipped.path()));
    auto view = bench.view(overlay);
    EXPECT_EQ(view->shownRows(), DockTiles::rows({Flavor::tromble, 3, true, [](Feature f) { return Features::on(f); }}));
    EXPECT_TRUE(view->shownRows().contains(Row::unread));
    EXPECT_EQ(view->unreadList()->label(), "3 unread");
    EXPECT_TRUE(view->tabHelp().startsWith("Open " + AppName::shown() + ". Drag to move\n\n3 unread:\n• "))
        << view->tabHelp().toStdString();

    // The session row, with the Window button's lens menu.
    ASSERT_EQ(view->sessionButtons().size(), 3);
    EXPECT_EQ(view->sessionButtons().at(1)->toolTip(), "New Session in Claude (Ctrl+N)");
    EXPECT_TRUE(view->sessionButtons().at(1)->onTile());
    EXPECT_FALSE(view->sessionButtons().at(0)->onTile());
    std::unique_ptr<QMenu> window(view->windowMenu(nullptr));
    EXPECT_EQ(texts(window.get()), (QStringList{"New window with chill", "New window with work"}));

    // The lens row's menu.
    EXPECT_EQ(view->lensRow()->modeText(), "Agents talk plainly");
    std::unique_ptr<QMenu> lenses(view->lensRow()->makeMenu(nullptr));
    const QStringList items = texts(lenses.get());
    EXPECT_EQ(items.first(), "Paste into Claude");
    EXPECT_EQ(items.last(), "Edit lenses…");
    EXPECT_TRUE(items.contains("New session with…"));
    bench.store->setMode(QString("chill"));
    EXPECT_EQ(view->lensRow()->modeText(), "Agents talk chill");
    EXPECT_EQ(view->lensRow()->symbol(), "leaf");
    // Every mode with a symbol of its own reads whole, clear of the menu button.
    settle();
    for (const std::optional<QString>& mode : {std::optional<QString>(), std::optional<QString>("cat"),
                                              std::optional<QString>("chill"), std::optional<QString>("chinese"),
                                              std::optional<QString>("concise"), std::optional<QString>("home"),
                                              std::optional<QString>("vuxel"), std::optional<QString>("romance"),
                                              std::optional<QString>("work")}) {
        bench.store->setMode(mode);
        settle();
        const QLabel* shown = view->lensRow()->modeLabel();
        EXPECT_EQ(shown->text(), view->lensRow()->modeText());
        EXPECT_LE(QFontMetrics(shown->font()).horizontalAdvance(shown->text()), shown->width()) << shown->text().toStdString();
        EXPECT_LE(shown->geometry().right(), view->lensRow()->menuButton()->geometry().left());
        EXPECT_GE(shown->font().pointSizeF(), 0.8 * 0.85 * view->lensRow()->font().pointSizeF() - 0.01);
    }

    // The tiles, the header and the lens menu open other areas' windows through the navigation.
    ASSERT_EQ(view->toolTiles().size(), 2);
    auto* windows = new OverlayWindows;
    Navigation::install(std::unique_ptr<Navigation>(windows));
    view->toolTiles().at(1)->click();
    view->toolTiles().at(0)->click();
    for (const char* name : {"commands", "usage", "history", "settings"}) view->headerButton(name)->click();
    view->boardTile()->click();
    ASSERT_TRUE(view->teamChatTile());
    view->teamChatTile()->click();
    lenses->actions().last()->trigger();
    EXPECT_EQ(windows->calls, (QStringList{"enhance", "status panel", "commands", "usage", "history", "settings",
                                           "workspace checklist", "team chat", "lenses"}));
    Navigation::install(nullptr);
    EXPECT_EQ(view->guideTile()->title(), "Guide me");
    EXPECT_EQ(view->boardTile()->subtitle(), "Tasks for this repo");
    Render::save(Render::grab(view.get(), {}, 2), "dock-grid");

    // This edition has no guide: Live status stands alone at the left of its row.
    ASSERT_FALSE(Features::on(Feature::guide));
    settle();
    EXPECT_FALSE(view->toolTiles().at(0)->isHidden());
    EXPECT_TRUE(view->toolTiles().at(1)->isHidden());
    EXPECT_EQ(view->toolTiles().at(0)->x(), 0);

    // Nothing unread: no unread list, and the tab's help is the plain one.
    Features::set(Feature::chat, false);
    bench.store->operations().markSeen([&] {
        QList<::Run> runs;
        for (const StoreViews::Unread& u : bench.store->views().unreadRuns()) runs << u.run;
        return runs;
    }());
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->shownRows().contains(Row::unread));
    EXPECT_FALSE(view->shownRows().contains(Row::agents));
    EXPECT_EQ(view->tabHelp(), "Open " + AppName::shown() + ". Drag to move");
}

TEST(DockGrid, TheScreenshotTileShowsTheMissingPermission)
{
    Bench bench;
    Overlay overlay(false);
    auto view = bench.view(overlay);
    ScreenshotButton* shot = view->screenshotButton();
    EXPECT_EQ(shot->hint(), std::nullopt);
    EXPECT_TRUE(shot->hintButton()->isHidden());
    const int before = view->scrollHeight();
    bench.probe.setScreen(false);
    bench.permissions->check();
    EXPECT_EQ(shot->hint(), QString("Screenshots need Screen Recording · Turn on"));
    EXPECT_FALSE(shot->hintButton()->isHidden());
    EXPECT_EQ(shot->hintButton()->toolTip(), "Opens the desktop's settings");
    settle();
    EXPECT_GT(view->scrollHeight(), before);
    shot->tile()->click();
    EXPECT_EQ(bench.probe.opened(), QList<PermissionProbe::Pane>{PermissionProbe::Pane::screenCapture});
}

// With every header button shown the dock widens so the name is whole; the tiles
// stay one column down its middle, the section title in line with them.
TEST(DockGrid, TheHeaderShowsTheWholeNameBesideItsButtons)
{
    Bench bench;
    Overlay overlay(false);
    auto view = bench.view(overlay);
    view->show();
    settle();
    for (const char* name : {"commands", "usage", "history", "pin", "settings"})
        ASSERT_FALSE(view->headerButton(name)->isHidden()) << name;
    const QLabel* title = view->title();
    EXPECT_EQ(title->text(), AppName::shown());
    const int needed = title->contentsMargins().left() + QFontMetrics(title->font()).horizontalAdvance(title->text());
    EXPECT_GE(title->width(), needed);
    const QWidget* top = view.get();
    EXPECT_LE(title->mapTo(top, QPoint()).x() + needed, view->headerButton("commands")->mapTo(top, QPoint()).x());
    EXPECT_GT(view->width(), OverlayView::columnWidth + 24);

    const QWidget* shot = view->screenshotButton()->tile();
    EXPECT_NEAR(shot->mapTo(top, QPoint(shot->width() / 2, 0)).x(), view->width() / 2, 1);
    EXPECT_EQ(view->sectionTitle()->mapTo(top, QPoint()).x(), shot->mapTo(top, QPoint()).x());
    EXPECT_EQ(view->toolTiles().at(0)->mapTo(top, QPoint()).x(), shot->mapTo(top, QPoint()).x());
    Render::save(Render::grab(view.get(), {}, 2), "dock-header");

    // Fewer buttons: the usual 200-point dock.
    for (Feature f : {Feature::commands, Feature::usage, Feature::history}) Features::set(f, false);
    settle();
    EXPECT_EQ(view->sizeHint().width(), OverlayView::columnWidth + 24);
}

// Every row shown gets its whole height, one under the other: the section title
// sits above the tool tiles, not over them, and the last agent tiles show.
TEST(DockGrid, TheRowsStackWithoutOverlapping)
{
    Bench bench(5);
    bench.probe.setAccessibility(false);
    bench.permissions->check();
    Overlay overlay(false);
    auto view = bench.view(overlay);
    view->show();
    settle();
    const QList<Row> shown = view->shownRows();
    ASSERT_TRUE(shown.contains(Row::section) && shown.contains(Row::tools) && shown.contains(Row::agents));
    const QWidget* top = view.get();
    int bottom = 0;
    for (Row r : shown) {
        const QWidget* row = view->row(r);
        const int y = row->mapTo(top, QPoint()).y();
        EXPECT_GE(y, bottom) << int(r);
        EXPECT_GE(row->height(), row->sizeHint().height()) << int(r);
        bottom = y + row->height();
    }
    const QLabel* section = view->sectionTitle();
    EXPECT_LE(section->mapTo(top, QPoint(0, section->height())).y(), view->toolTiles().at(0)->mapTo(top, QPoint()).y());
    // The team chat tile, last in the grid, lies within the agents' row.
    const QWidget* chat = view->teamChatTile();
    const QWidget* agents = view->row(Row::agents);
    EXPECT_LE(chat->mapTo(agents, QPoint(0, chat->height())).y(), agents->height());
}

// The capture mode's symbol is a viewfinder: ink at its four corners, none in
// the middle of its sides (the themes' "edit-select", two small arrows, drawn
// small, read as stray marks before "Select area").
TEST(DockGrid, TheSelectAreaSymbolIsAViewfinder)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        Symbol(DockTiles::screenshotMode(Highlighter::Mode::area).symbol).paint(&p, QRectF(0, 0, 48, 48), Qt::black);
    }
    const auto inked = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 128; };
    for (const QPoint& corner : {QPoint(6, 5), QPoint(41, 5), QPoint(6, 43), QPoint(41, 43)})
        EXPECT_TRUE(inked(corner.x(), corner.y())) << corner.x() << "," << corner.y();
    for (const QPoint& side : {QPoint(24, 5), QPoint(24, 43), QPoint(2, 24), QPoint(46, 24)})
        EXPECT_FALSE(inked(side.x(), side.y())) << side.x() << "," << side.y();
}

TEST(DockGrid, TavlinRunsYourClaudeWithoutUnreadOrBadge)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tavlin");
    ASSERT_EQ(Flavor::current(), Flavor::tavlin);
    Bench bench;
    Features::set(Feature::guide, true);
    Overlay overlay(false);
    auto view = bench.view(overlay);
    EXPECT_EQ(view->sectionTitle()->text(), "Runs your Claude");
    EXPECT_FALSE(view->shownRows().contains(Row::unread));
    EXPECT_EQ(view->tabHelp(), "Open " + AppName::shown() + ". Drag to move");
    // The guide's Enhance tile, alone at the left of the tool row when history is off.
    Features::set(Feature::history, false);
    settle();
    EXPECT_TRUE(view->shownRows().contains(Row::tools));
    EXPECT_TRUE(view->toolTiles().at(0)->isHidden());
    EXPECT_FALSE(view->toolTiles().at(1)->isHidden());
    EXPECT_EQ(view->toolTiles().at(1)->x(), 0);
    // The Guide tile's line shows whole, a size smaller rather than cut.
    WideTile* guide = nullptr;
    for (WideTile* tile : view->findChildren<WideTile*>())
        if (tile->title() == "Guide me") guide = tile;
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->subtitle(), "Step by step, in any app");
    EXPECT_EQ(guide->shownSubtitle(), guide->subtitle());
    EXPECT_LE(QFontMetricsF(guide->subtitleFont()).horizontalAdvance(guide->subtitle()), WideTile::textRoom);
    EXPECT_GE(guide->subtitleFont().pointSizeF(), guide->font().pointSizeF() * 0.85 * 0.8 - 0.01);
    Render::save(Render::grab(view.get(), {}, 2), "dock-tavlin");
    overlay.toggle();
    view->refresh();
    EXPECT_FALSE(view->tabIcon()->badgeShown());
}

TEST(DockGrid, OstrillasTabCountsTheTeamChatWhileItsTileCountsRuns)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "ostrilla");
    ASSERT_EQ(Flavor::current(), Flavor::ostrilla);
    Bench bench;
    Overlay overlay(false);
    overlay.expandForPicture();
    auto view = bench.view(overlay);
    ASSERT_TRUE(view->teamChatTile());
    EXPECT_EQ(view->teamChatTile()->toolTip(), "Team chat: 3 new. Click again to close");
    EXPECT_TRUE(view->shownRows().contains(Row::unread));
    // The tab's count is the team chat's own badge, not the number of unread runs.
    const int badge = view->tabIcon()->badgeShown() ? view->tabIcon()->badgeText().toInt() : 0;
    EXPECT_EQ(badge, Summaries::badgeCount(*bench.store));
}

// The badge follows team chat's own marks as they change: a chat muted there
// leaves the tab's count at once, with no change of the store.
TEST(DockGrid, OstrillasTabBadgeFollowsAChatMutedInTeamChat)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "ostrilla");
    Bench bench;
    Overlay overlay(false);
    auto view = bench.view(overlay);
    const int before = view->tabIcon()->badgeText().toInt();
    ASSERT_GT(before, 0);
    std::optional<TeamChatSummary> loud;
    for (const TeamChatSummary& row : Summaries::summaries(*bench.store))
        if (row.unread > 0) loud = row;
    ASSERT_TRUE(loud);
    TeamChat::state().look().setMuted({loud->id.key()});
    QCoreApplication::processEvents();
    const int after = view->tabIcon()->badgeShown() ? view->tabIcon()->badgeText().toInt() : 0;
    EXPECT_EQ(after, before - loud->unread);
    EXPECT_EQ(after, Summaries::badgeCount(*bench.store));
}

// Where the tab counts runs, the dock derives nothing of team chat: the chat list
// over every run is made when team chat opens, not while the dock is built.
TEST(DockGrid, TrombleDockLeavesTeamChatsListUnmade)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tromble");
    TeamChatCaches::shared().list.reset();
    Bench bench;
    Overlay overlay(false);
    overlay.expandForPicture();
    auto view = bench.view(overlay);
    bench.store->refresh();
    QCoreApplication::processEvents();
    view->refresh();
    EXPECT_EQ(view->tabIcon()->badgeText().toInt(), 3);
    EXPECT_FALSE(TeamChatCaches::shared().list.has_value());
}
