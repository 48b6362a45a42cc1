// A board window's content drawn offscreen over the stand-in engine: the mode
// picker and its setting, the idea field, the "Repo" picker, the caption, the
// bulk bar, the table kept in place across reloads, and renders to look at.
#include "../BoardFixtures.h"
#include "app/Appearance.h"
#include "board/ChecklistView.h"
#include "board/view/BulkBar.h"
#include "board/view/ChecklistBoard.h"
#include "board/view/ChecklistColumn.h"
#include "board/view/ChecklistTable.h"
#include "board/view/ChecklistTableModel.h"
#include "board/view/ChecklistWindowView.h"
#include "board/view/WorkflowView.h"
#include "platform/Defaults.h"
#include "support/FakeAlerts.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/WheelNotch.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

namespace {

// The same key and default the window uses, so tests can set the mode before a window is made and
// read back what a click stored.
const SettingKey<QString> modeKey{"checklist.mode", "table"};

// Two cards in Now, four in Backlog and one in Done; the captions below count on this split. Only
// cards 4 ("web") and 6 ("api") belong to a repo, which leaves five without one.
QJsonArray sevenWindowCards()
{
    return {card(1, "now", {{"text", "Wire the board window"}, {"started", "2026-03-02T09:30:00Z"}, {"estimate", 60}}),
            card(2, "now", {{"text", "Keep the selection on reload"}, {"about", "Rows are keyed by id."}}),
            card(3, "backlog", {{"text", "Cache the board between reads"}}),
            card(4, "backlog", {{"text", "Sort the Done column"}, {"repo", "web"}}),
            card(5, "backlog", {{"text", "A card with a long title that needs more than one line to show"}}),
            card(6, "backlog", {{"text", "Retag by drag"}, {"repo", "api"}}),
            card(7, "done", {{"text", "Strict decoding"}, {"accepted", "2026-03-01T08:00:00Z"},
                             {"finished", "2026-03-01T09:15:00Z"}, {"proof", "tests green"}})};
}

// Adds the two states the seven cards lack. The dropped card comes before the detour here, while
// the table shows them the other way round, so its order can't come from the input.
QJsonArray withDropped()
{
    QJsonArray all = sevenWindowCards();
    all.append(card(8, "dropped", {{"text", "Sync to the cloud"}, {"why", "Out of scope"}}));
    all.append(card(9, "detours", {{"text", "Fix the flaky test"}, {"started", "2026-03-02T10:00:00Z"}}));
    return all;
}

// Selects whole rows by position, not by card id, and replaces what was selected. It goes through
// the selection model, as a user's click does, so the board hears of it.
void select(ChecklistTable* table, const QList<int>& rows)
{
    QItemSelection s;
    for (int r : rows) s.select(table->model()->index(r, 0), table->model()->index(r, table->model()->columnCount() - 1));
    table->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
}

}  // namespace

TEST(ChecklistWindowView, TheModeComesFromTheSettingAndGoesBackToIt)
{
    EngineRoot engine;
    ChecklistModel board;
    loadBoard(board, engine, boardReply(sevenWindowCards()));
    // The settings are shared by the whole process, so an earlier test may have left a mode
    // behind. Removing it makes the default apply.
    Defaults::shared().remove("checklist.mode");
    ChecklistWindowView view(board);
    EXPECT_EQ(view.view().mode(), "table");
    EXPECT_EQ(view.content(), view.table());
    EXPECT_TRUE(view.segment("table")->isChecked());

    // A click changes the content and stores the mode in one go.
    view.segment("board")->click();
    EXPECT_EQ(view.content(), view.boardView());
    EXPECT_EQ(Defaults::shared().get(modeKey), "board");
    view.segment("board")->click();  // the chosen segment stays chosen
    EXPECT_TRUE(view.segment("board")->isChecked());
    view.segment("workflow")->click();
    EXPECT_EQ(view.content(), view.workflow());

    // A window made later starts from the stored mode; this one keeps its own.
    ChecklistWindowView later(board);
    EXPECT_EQ(later.content(), later.workflow());
    // Stores "table" again, but the first window reads the setting only when it is made, so it
    // stays on the workflow.
    later.segment("table")->click();
    EXPECT_EQ(view.content(), view.workflow());

    // An unknown stored mode shows the table with no segment chosen.
    Defaults::shared().set(modeKey, QStringLiteral("kanban"));
    // The fallback to the table affects only what is shown. No segment is checked, and the first
    // click replaces the unknown value with a real one.
    ChecklistWindowView odd(board);
    EXPECT_EQ(odd.content(), odd.table());
    for (const char* m : {"table", "board", "workflow"}) EXPECT_FALSE(odd.segment(m)->isChecked()) << m;
    odd.segment("board")->click();
    EXPECT_EQ(Defaults::shared().get(modeKey), "board");
}

TEST(ChecklistWindowView, IdeasCaptionAndTheRepoPicker)
{
    EngineRoot engine;
    FakeAlerts alerts;
    ChecklistModel board;
    loadBoard(board, engine, boardReply(sevenWindowCards(), {{"repos", QJsonArray{"web", "api"}}}));
    ChecklistWindowView view(board);
    // The caption is a sum that has to add up: 2 + 0 + 4 + 1 + 0 = 7, with empty states written
    // out as 0.
    EXPECT_EQ(view.caption()->text(), "7 items = 2 now + 0 detours + 4 backlog + 1 done + 0 dropped");
    EXPECT_TRUE(view.repoPicker()->parentWidget()->isHidden());  // no workspace, though repos came

    EXPECT_FALSE(view.addButton()->isEnabled());
    QTest::keyClicks(view.ideaField(), "   ");
    // The board holds the text exactly as typed. Whether it counts as blank is judged separately,
    // and that decides if the button is enabled.
    EXPECT_EQ(board.idea(), "   ");
    EXPECT_FALSE(view.addButton()->isEnabled());
    const qsizetype before = engine.callArgs().size();
    QTest::keyClick(view.ideaField(), Qt::Key_Return);  // ignored by the board
    ASSERT_TRUE(settle(board));
    EXPECT_EQ(engine.callArgs().size(), before);

    view.ideaField()->clear();
    QTest::keyClicks(view.ideaField(), " Try drag ");
    EXPECT_TRUE(view.addButton()->isEnabled());
    view.addButton()->click();
    // Checked before the board settles: the field empties as soon as the idea is sent, without
    // waiting for the engine. The call itself carries the trimmed text.
    EXPECT_EQ(view.ideaField()->text(), "");
    ASSERT_TRUE(settle(board));
    EXPECT_EQ(engine.callArgs().at(before), (QStringList{"checklist", "--by", "vuxel", "--repo", "/r", "--", "add", "Try drag"}));

    // A workspace board: the picker, its entries, and a caption over the filtered rows.
    ChecklistModel workspace;
    loadBoard(workspace, engine, boardReply(sevenWindowCards(), {{"workspace", "main"}, {"repos", QJsonArray{"web", "api"}}}));
    ChecklistWindowView wide(workspace);
    QComboBox* picker = wide.repoPicker();
    EXPECT_FALSE(picker->parentWidget()->isHidden());
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i) entries << picker->itemText(i);
    // The empty entry is the separator. It takes up an index, so "web" is 2 and "No repo yet" is
    // 4.
    EXPECT_EQ(entries, (QStringList{"Every repo", "", "web", "api", "No repo yet"}));
    EXPECT_EQ(picker->currentText(), "Every repo");
    EXPECT_EQ(picker->parentWidget()->toolTip(), "The workspace board: every repo's rows, or one repo's");
    picker->setCurrentIndex(4);
    // QComboBox sends activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test sends it itself.
    Q_EMIT picker->activated(4);
    EXPECT_EQ(workspace.filter(), QString(""));
    // All but cards 4 and 6 are left. The sum is taken over the filtered rows, so Backlog drops
    // from 4 to 2.
    EXPECT_EQ(wide.caption()->text(), "5 items = 2 now + 0 detours + 2 backlog + 1 done + 0 dropped");
    // The other direction: a filter set on the board moves the picker too.
    workspace.setFilter(QStringLiteral("web"));
    EXPECT_EQ(picker->currentText(), "web");
    EXPECT_EQ(wide.caption()->text(), "1 items = 0 now + 0 detours + 1 backlog + 0 done + 0 dropped");
}

// The wheel passing over the "Repo" picker leaves the filter alone; once the user has
// given the picker the focus, the wheel turns it.
TEST(ChecklistWindowView, TheRepoPickerTakesTheWheelOnlyWithTheFocus)
{
    EngineRoot engine;
    ChecklistModel workspace;
    loadBoard(workspace, engine, boardReply(sevenWindowCards(), {{"workspace", "main"}, {"repos", QJsonArray{"web", "api"}}}));
    ChecklistWindowView view(workspace);
    view.resize(1100, 620);
    view.show();
    view.activateWindow();
    // Keyboard focus needs an active window; without this wait the focus checks below would depend
    // on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QComboBox* picker = view.repoPicker();
    ASSERT_TRUE(picker->isVisible());
    // Puts the focus on another widget first, so the picker can't have got it just by the window
    // opening.
    view.ideaField()->setFocus(Qt::MouseFocusReason);
    const std::optional<QString> filter = workspace.filter();
    // The wheel event is sent to the window, so the picker's centre has to be given in the
    // window's coordinates.
    const QPoint at = picker->mapTo(&view, picker->rect().center());
    WheelNotch::at(&view, at, -1);
    QApplication::processEvents();
    EXPECT_EQ(picker->currentText(), "Every repo");
    EXPECT_EQ(workspace.filter(), filter);
    EXPECT_FALSE(picker->hasFocus());

    // The same notch at the same place as before; only the focus differs, so it alone explains the
    // different outcome.
    picker->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(picker->hasFocus());
    WheelNotch::at(&view, at, -1);
    QApplication::processEvents();
    EXPECT_EQ(picker->currentText(), "web");  // past the separator
    EXPECT_EQ(workspace.filter(), QString("web"));
}

TEST(ChecklistWindowView, TheBulkBarComesWithTwoSelectedRows)
{
    EngineRoot engine;
    ChecklistModel board;
    loadBoard(board, engine, boardReply(sevenWindowCards(), {{"workspace", "main"}, {"repos", QJsonArray{"web", "api"}}}));
    ChecklistWindowView view(board);
    Render::grab(&view, {1100, 620});
    ChecklistTable* table = view.table();
    EXPECT_TRUE(view.bulkBar()->isHidden());

    select(table, {2});  // row 3 is card 3
    EXPECT_EQ(board.selection(), (QSet<qint64>{3}));
    // The pick follows the selection: one selected row is the picked card, and with two there is
    // none. The bulk bar starts at two.
    EXPECT_EQ(board.picked(), 3);
    EXPECT_TRUE(view.bulkBar()->isHidden());

    select(table, {2, 3});
    EXPECT_EQ(board.selection(), (QSet<qint64>{3, 4}));
    EXPECT_EQ(board.picked(), std::nullopt);
    EXPECT_FALSE(view.bulkBar()->isHidden());
    EXPECT_EQ(view.bulkBar()->countText(), "2 selected");
    EXPECT_FALSE(view.bulkBar()->giveTo()->isHidden());
    // This menu too is filled only when about to open, so the signal is sent by hand before its
    // entries are read.
    Q_EMIT view.bulkBar()->giveToMenu()->aboutToShow();
    QStringList tags;
    for (QAction* a : view.bulkBar()->giveToMenu()->actions()) tags << a->text();
    EXPECT_EQ(tags, (QStringList{"web", "api"}));

    // Clears the board's selection, and the table must follow; otherwise rows would stay
    // highlighted with no bar to act on them.
    view.bulkBar()->button("Clear")->click();
    EXPECT_TRUE(board.selection().isEmpty());
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(view.bulkBar()->isHidden());

    // The board's selection shows in the table too.
    board.setSelection({1, 7});
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 2);
}

TEST(ChecklistWindowView, TheTableKeepsItsRowsSelectionAndScrollAcrossReloads)
{
    EngineRoot engine;
    FakeAlerts alerts;
    QJsonArray many = withDropped();
    // Forty more cards, ids 20 to 59, make the table taller than the window. Without them there
    // would be no scroll position to keep.
    for (int id = 20; id < 60; ++id) many.append(card(id, "backlog"));
    ChecklistModel board;
    loadBoard(board, engine, boardReply(many));
    ChecklistWindowView view(board);
    Render::grab(&view, {1100, 620});
    ChecklistTable* table = view.table();
    ChecklistTableModel* rows = table->rows();

    // Fixed order: Now (started first), Detours, Backlog, Done, Dropped.
    QList<qint64> ids;
    for (const ChecklistItem& c : rows->rows()) ids << c.id;
    // Card 1 is started and leads Now, then come 2, the detour 9 and the first backlog card, 3.
    EXPECT_EQ(ids.mid(0, 4), (QList<qint64>{1, 2, 9, 3}));
    EXPECT_EQ(ids.last(), 8);
    // Widths: "Repo" collapsed off a workspace board.
    EXPECT_TRUE(table->isColumnHidden(1));
    EXPECT_EQ(table->horizontalHeader()->sectionSize(0), 30);
    EXPECT_EQ(table->horizontalHeader()->sectionSize(4), 70);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(4), QHeaderView::Fixed);
    EXPECT_EQ(table->horizontalHeader()->sectionSize(2), 170);
    // A dropped title is struck through; its state is in the secondary colour.
    const int dropped = rows->rowOf(8);
    EXPECT_TRUE(rows->index(dropped, 2).data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(rows->index(rows->rowOf(7), 2).data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_EQ(rows->index(dropped, 4).data().toString(), "Dropped");
    EXPECT_EQ(rows->index(rows->rowOf(1), 4).data().toString(), "Doing");

    select(table, {rows->rowOf(40), rows->rowOf(41)});
    table->verticalScrollBar()->setValue(12);
    // A persistent index follows its row through inserts and removals but turns invalid when a
    // model resets. It tells whether the reload changed the rows in place.
    const QList<QPersistentModelIndex> kept{rows->index(rows->rowOf(40), 0)};

    // A reload with a new card at the top and one card gone.
    QJsonArray next = many;
    // Position 2 in the list, counting from 0, is card 3.
    next.removeAt(2);  // card 3
    next.append(card(10, "now", {{"started", "2026-03-02T11:00:00Z"}}));
    // Changes the engine's reply only; the table sees the new cards with the load() that follows.
    engine.script("checklist", QJsonObject{{"verbs", QJsonObject{{"show", QJsonObject{{"stdout", boardReply(next)}}}}}});
    board.load();
    ASSERT_TRUE(settle(board));
    // Card 10 is started too, but at 11:00 on 2 March, after card 1 at 09:30, so the earlier start
    // stays first.
    EXPECT_EQ(rows->rows().first().id, 1);
    EXPECT_EQ(rows->rowOf(3), -1);
    EXPECT_EQ(board.selection(), (QSet<qint64>{40, 41}));
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 2);
    // Card 3 left and card 10 came in, both above card 40, so its row number ends up the same. An
    // index lost in a reset would give -1 instead.
    EXPECT_EQ(kept.first().row(), rows->rowOf(40));
    EXPECT_EQ(table->verticalScrollBar()->value(), 12);

    // An open context menu stays open through a reload; it acts on the one row clicked.
    const QRect cell = table->visualRect(rows->index(rows->rowOf(40), 2));
    ASSERT_TRUE(table->openMenu(cell.center()));
    QStringList titles;
    for (QAction* a : table->menu()->actions()) titles << a->text();
    EXPECT_EQ(titles.first(), "Accept into Now");
    // The reload updates the table under the open menu. Rebuilding the table or its menu at this
    // point would close it in the user's hands.
    board.load();
    ASSERT_TRUE(settle(board));
    EXPECT_TRUE(table->menu()->isVisible());
    table->menu()->close();
    // A click beside the rows: no menu.
    ChecklistModel few;
    loadBoard(few, engine, boardReply({card(1, "now")}));
    ChecklistTable small(few);
    Render::grab(&small, {600, 300});
    EXPECT_TRUE(small.openMenu(small.visualRect(small.model()->index(0, 2)).center()));
    small.menu()->close();
    // The table has one row and is 300 high, so a point at 200 lies in the empty space below it.
    // False means that no menu was opened.
    EXPECT_FALSE(small.openMenu(QPoint(5, 200)));
}

TEST(ChecklistWindowView, Renders)
{
    EngineRoot engine;
    FakeAlerts alerts;
    ChecklistModel board;
    loadBoard(board, engine, boardReply(withDropped(), {{"name", "/home/me/src/tools"}, {"workspace", "main"},
                                                        {"repos", QJsonArray{"web", "api"}}}));
    for (const bool dark : {false, true}) {
        // The palette belongs to the whole application, so it is set before the windows of this
        // pass are made and put back to light after the loop.
        QApplication::setPalette(Appearance::palette(dark));
        const QString look = dark ? "dark" : "light";
        // The mode has to be stored before the window is made, since that is when a window reads
        // it. The same goes for the two below.
        Defaults::shared().set(modeKey, QStringLiteral("table"));
        ChecklistWindowView table(board);
        // Two selected rows, so the saved picture of the table includes the bulk bar.
        board.setSelection({2, 3});
        Render::save(Render::grab(&table, {1100, 620}), "checklist-table-" + look);
        // All windows of a pass share this board. The selection is emptied first so that the
        // columns are drawn with a single picked card and no bulk bar.
        board.setSelection({});
        board.setPicked(1);
        Defaults::shared().set(modeKey, QStringLiteral("board"));
        ChecklistWindowView columns(board);
        const QImage image = Render::grab(&columns, {1100, 620});
        Render::save(image, "checklist-board-" + look);
        // The picked card is outlined in the accent colour; the columns hold their cards.
        EXPECT_EQ(columns.boardView()->column("now")->cards().size(), 2);
        EXPECT_EQ(columns.boardView()->column("now")->countText(), "2");
        Defaults::shared().set(modeKey, QStringLiteral("workflow"));
        ChecklistWindowView flow(board);
        Render::save(Render::grab(&flow, {1100, 620}), "checklist-workflow-" + look);
        // Unpicks the card so that the dark pass doesn't begin with what the light one left.
        board.setPicked(std::nullopt);
    }
    QApplication::setPalette(Appearance::palette(false));
}
