// The history window's three columns over a real model, the stand-in engine and
// files on disk, drawn offscreen.
#include "HistoryScene.h"
#include "app/Appearance.h"
#include "app/Palette.h"
#include "history/HistoryLook.h"
#include "history/HistoryMenus.h"
#include "history/HistoryModel.h"
#include "history/view/FindBar.h"
#include "history/view/HistoryView.h"
#include "history/view/ImagesGrid.h"
#include "history/view/KeyedItems.h"
#include "history/view/SessionsColumn.h"
#include "history/view/SessionsItemModel.h"
#include "history/view/TurnDetail.h"
#include "history/view/TurnsColumn.h"
#include "history/view/TurnsDelegate.h"
#include "support/FakeClipboard.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include "platform/Defaults.h"

#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

// Both the fake clock and the scene are given this time, so headings such as "Today" and
// "Yesterday" come out the same on whatever day the tests run.
const QDateTime nowHistoryView(QDate(2025, 3, 19), QTime(10, 0));

// Engine answers in, and the views caught up with them.
void settleAll(HistoryModel& model)
{
    settle(model);
    // Handling one event can post another, as when a model change leads to work on a later pass.
    // Three rounds give such chains room to finish before a test looks at the widgets.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Flattens the two-level list to one string per section, the header's text and then its rows' keys
// in order, such as "Design: s5,s6". One comparison thus checks sections, membership and order
// together.
QStringList tree(const SessionsItemModel& items)
{
    QStringList out;
    for (int i = 0; i < items.rowCount(); ++i) {
        const QModelIndex header = items.index(i, 0);
        QStringList rows;
        for (int j = 0; j < items.rowCount(header); ++j) rows << items.index(j, 0, header).data(KeyedItems::KeyRole).toString();
        out << header.data().toString() + ": " + rows.join(",");
    }
    return out;
}

// Members are built in this order and destroyed in reverse. The clock is set and the engine exists
// before the model is made, and the view, which refers to the model, goes before it does.
struct Scene {
    FakeClock clock{nowHistoryView};
    EngineRoot engine;
    HistoryModel model;
    HistoryView view{model};
    Scene()
    {
        HistoryScene::layOut(engine, nowHistoryView);
        view.resize(1080, 680);
        model.load();
        settleAll(model);
    }
};

}  // namespace

TEST(HistoryView, ShowsPinnedFoldersGroupsTurnsAndDetail)
{
    Scene s;
    SessionsColumn* sessions = s.view.sessions();
    // Each of the seven sessions stands in one section: s4 under Pinned and not under a date as
    // well, s5 and s6 under their folder. The row "pinned-turns" is not a session but leads to the
    // pinned answers, so the first session to pick is s4.
    EXPECT_EQ(tree(*sessions->items()),
              QStringList({"Pinned: pinned-turns,s4", "Design: s5,s6", "Today: s1", "Yesterday: s2",
                           "Previous 7 days: s3", "Previous 30 days: s7"}));
    // The first pinned session is picked, and its row is the list's selection.
    ASSERT_TRUE(s.model.selected());
    EXPECT_EQ(s.model.selected()->id, "s4");
    const QModelIndexList picked = sessions->tree()->selectionModel()->selectedIndexes();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].data(KeyedItems::KeyRole).toString(), "s4");
    // The view is not shown in this test, so isVisible() would be false for its children.
    // isVisibleTo() asks whether the notice would show if the view did.
    EXPECT_TRUE(sessions->notice()->isVisibleTo(&s.view));
    EXPECT_EQ(sessions->noticeText()->text(), "2 sessions in another account");

    TurnsColumn* middle = s.view.middle();
    EXPECT_EQ(middle->page(), 1);
    EXPECT_EQ(middle->title()->text(), "Plan the history window");
    EXPECT_EQ(middle->tabs()->tabText(0), "Turns · 7");
    EXPECT_EQ(middle->tabs()->tabText(1), "Images · 0");
    EXPECT_EQ(middle->turnItems()->rowCount(), 1);  // one section, headed by nothing
    EXPECT_EQ(middle->turnItems()->item(0)->data(TurnsDelegate::TopRole).toString(), "");
    EXPECT_EQ(middle->turnItems()->item(0)->rowCount(), 3);
    // The newest turn is shown in the detail.
    EXPECT_EQ(s.model.turn()->prompt, "Run the whole suite");
    EXPECT_TRUE(s.view.turnDetail()->texts().contains(
        "_Claude is still working on this (2 tool calls so far). Open the session again for the answer._"));

    for (const bool dark : {false, true}) {
        QApplication::setPalette(Appearance::palette(dark));
        // The first turn, with its pictures and the prompts sent meanwhile.
        HistoryLook::selectTurn(s.model, s.model.turns()[2].id());
        QCoreApplication::processEvents();
        const QImage image = Render::grab(&s.view, {1080, 680});
        Render::save(image, dark ? "history-view-dark" : "history-view-light");
        // The sessions column and the detail share the window background.
        EXPECT_EQ(image.pixelColor(5, 660), Palette::background(dark ? Palette::Tone::dark : Palette::Tone::light));
    }
    // The palette belongs to the whole application and the loop ends on dark, so without this
    // later tests in the same process would start dark.
    QApplication::setPalette(Appearance::palette(false));
    const QStringList detail = s.view.turnDetail()->texts();
    EXPECT_TRUE(detail.contains("Why does the parser choke on nested lists?"));
    EXPECT_EQ(detail.count("While Claude was working"), 2);
    EXPECT_TRUE(detail.contains("6 tool calls · 2k tokens out · 23k in"));
}

// Loads the same scene twice and checks that the selection, the scroll position and an untouched
// row survive, then pins a session to see a real move. The row is compared by item pointer, since
// a rebuilt one would have the same key and text but be another item.
TEST(HistoryView, AReloadChangesOnlyWhatChanged)
{
    Scene s;
    SessionsColumn* sessions = s.view.sessions();
    SessionsList::select(s.model, QString("s2"));
    settleAll(s.model);
    // This height makes the list overflow, which the check on the bar's maximum confirms. With a
    // maximum of 0 the bar could not move, and the later comparison would pass whatever the reload
    // did.
    s.view.resize(1080, 300);
    QCoreApplication::processEvents();
    QScrollBar* bar = sessions->tree()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    QStandardItem* rowBefore = KeyedItems::find(sessions->items()->invisibleRootItem(), KeyedItems::KeyRole, "s5");
    // Counted once the first load and the selection of s2 have settled, so the difference further
    // down is the reload's own calls.
    const int callsBefore = int(s.engine.calls().size());

    HistoryScene::layOut(s.engine, nowHistoryView);
    s.model.load();
    settleAll(s.model);
    EXPECT_EQ(int(s.engine.calls().size()), callsBefore + 3);  // no turns read again
    // A folder's rows stay the same items; the groups came back after "Reading…".
    EXPECT_EQ(KeyedItems::find(sessions->items()->invisibleRootItem(), KeyedItems::KeyRole, "s5"), rowBefore);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(sessions->tree()->selectionModel()->selectedIndexes().first().data(KeyedItems::KeyRole).toString(), "s2");

    // Pinning a session moves its row, and the selection goes with it.
    s.model.togglePin(*s.model.selected());
    settleAll(s.model);
    EXPECT_EQ(tree(*sessions->items()).first(), "Pinned: pinned-turns,s2,s4");
    EXPECT_EQ(sessions->tree()->selectionModel()->selectedIndexes().first().data(KeyedItems::KeyRole).toString(), "s2");
}

TEST(HistoryView, ClickingRowsAndDroppingSessions)
{
    Scene s;
    SessionsColumn* sessions = s.view.sessions();
    SessionsItemModel* items = sessions->items();
    // Picking the pinned answers row in the list.
    sessions->tree()->selectionModel()->setCurrentIndex(items->indexOf("pinned-turns"), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(s.model.showPinnedTurns());
    EXPECT_EQ(s.model.selected()->id, "s4");
    QCoreApplication::processEvents();
    // The middle column's pages as these tests meet them: 0 for the pinned answers, 1 for a
    // session's turns, 2 when no session is selected.
    EXPECT_EQ(s.view.middle()->page(), 0);
    EXPECT_EQ(s.view.middle()->pinItems()->rowCount(), 1);
    EXPECT_TRUE(s.view.turnDetail()->texts().contains("Pinned from Write the release notes"));

    // A session dragged from a group onto the folder's header.
    const QModelIndex s1 = items->indexOf("s1");
    std::unique_ptr<QMimeData> data(items->mimeData({s1}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "s1");
    const QModelIndex design = items->index(1, 0);
    // F1 is the Design folder's id. It is closed first so that the isExpanded() check below shows
    // that a drop opens the folder it lands in.
    s.model.setCollapsed({"F1"});
    // A row of -1 with a valid parent is Qt's way of saying that the drop is on that item itself,
    // not between its children.
    EXPECT_TRUE(items->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, design));
    EXPECT_FALSE(items->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, items->indexOf("s4")));  // a pinned row
    EXPECT_TRUE(items->dropMimeData(data.get(), Qt::CopyAction, -1, 0, design));
    settleAll(s.model);
    EXPECT_EQ(tree(*items)[1], "Design: s1,s5,s6");
    EXPECT_TRUE(sessions->tree()->isExpanded(items->index(1, 0)));
    // Back onto a group header: out of every folder.
    std::unique_ptr<QMimeData> back(items->mimeData({items->indexOf("s5")}));
    // Row 3 is a date group whether or not "Today" went away with s1: "Yesterday" if it is still
    // there, "Previous 7 days" if not.
    EXPECT_TRUE(items->dropMimeData(back.get(), Qt::CopyAction, -1, 0, items->index(3, 0)));
    settleAll(s.model);
    EXPECT_EQ(tree(*items)[1], "Design: s1,s6");
}

TEST(HistoryView, FindBarAndImagesTab)
{
    Scene s;
    SessionsList::select(s.model, QString("s1"));
    settleAll(s.model);
    TurnsColumn* middle = s.view.middle();
    FindBar* find = middle->findBar();
    // Nothing is visible in a window that is not shown, so without this the check that the count
    // is hidden for an empty find text would prove nothing.
    s.view.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(find->count()->isVisible());
    EXPECT_EQ(middle->tokenTexts(), "48 requests | 35k out | 531k in");
    find->field()->setText("");
    QTest::keyClicks(find->field(), "zzz");
    EXPECT_EQ(find->count()->text(), "None");
    EXPECT_FALSE(find->next()->isEnabled());
    EXPECT_FALSE(find->previous()->isEnabled());
    find->clear()->click();
    EXPECT_EQ(s.model.find(), "");
    QTest::keyClicks(find->field(), "the");
    EXPECT_EQ(find->count()->text(), "1 of 2");
    EXPECT_TRUE(find->next()->isEnabled());
    EXPECT_EQ(find->next()->toolTip(), "Next match (Ctrl+G)");
    EXPECT_EQ(find->previous()->toolTip(), "Previous match (Ctrl+Shift+G)");
    // Return in the field steps to the next match. The label counts from one while the model's
    // findIndex() counts from zero, so "2 of 2" is index 1.
    QTest::keyClick(find->field(), Qt::Key_Return);
    EXPECT_EQ(find->count()->text(), "2 of 2");
    // The list's selection follows the match.
    QCoreApplication::processEvents();
    const QModelIndexList picked = middle->turnsList()->selectionModel()->selectedIndexes();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].data(TurnsDelegate::ValueRole).toString(), s.model.turn()->id());

    // The images tab: one cell per picture; a click picks the picture and its turn.
    middle->tabs()->setCurrentIndex(1);
    EXPECT_EQ(s.model.tab(), 1);
    ImagesGrid* grid = middle->images();
    ASSERT_EQ(grid->cells()->rowCount(), 2);
    s.model.setTurn(std::nullopt);
    // The signal is sent directly in place of a mouse click, so no cell has to be hit. The picture
    // is picked at once but the turn is left for a later pass, which is why it is still empty
    // until events run.
    emit grid->clicked(grid->cells()->index(1, 0));
    EXPECT_EQ(s.model.pickedImage(), grid->cells()->index(1, 0).data(ImagesGrid::PathRole).toString());
    EXPECT_EQ(s.model.turn(), std::nullopt);  // on the next pass
    QCoreApplication::processEvents();
    EXPECT_EQ(s.model.turn()->prompt, "Why does the parser choke on nested lists?");
    EXPECT_EQ(s.model.turnTag(), s.model.turn()->id());
    Render::save(Render::grab(&s.view, {1080, 680}), "history-view-images");
}

TEST(HistoryView, DetailActions)
{
    Scene s;
    FakeClipboard clipboard;
    TurnDetail* detail = s.view.turnDetail();
    QPushButton* pin = detail->pinButton();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->text(), "Pin");
    pin->click();
    QCoreApplication::processEvents();
    // The button is asked for afresh after each pass and the earlier pointer is not used again, so
    // the test holds even if the detail replaces its buttons.
    EXPECT_EQ(detail->pinButton()->text(), "Pinned");
    EXPECT_TRUE(s.model.isPinned(*s.model.turn()));
    detail->pinButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(detail->pinButton()->text(), "Pin");
    detail->button("Copy")->click();
    EXPECT_EQ(clipboard.text(), "Run the whole suite");

    SessionsList::select(s.model, QString("pinned-turns"));
    QCoreApplication::processEvents();
    EXPECT_EQ(detail->button("Copy"), nullptr);
    Defaults::shared().setText("pasteTarget", "clipboard");
    detail->button("Paste into Claude")->click();
    EXPECT_EQ(clipboard.text(), "Three fixes and a new window.");
    EXPECT_TRUE(TestHome::readLog().contains("copied text to the clipboard\n"));
    detail->button("Unpin")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.model.pinnedTurns().isEmpty());
    EXPECT_EQ(s.view.middle()->pinItems()->rowCount(), 0);
    // The unpinned answer is no longer picked: the placeholder, even with a
    // turn still selected.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.model.pinnedPick(), std::nullopt);
    EXPECT_TRUE(s.model.turn());
    EXPECT_TRUE(detail->texts().contains(HistoryLook::pinPlaceholder));
}

// The drag events are built by hand and sent to the viewport in the order Qt delivers them, enter,
// move and drop, so no real drag has to run. The points come from visualRect(), which answers in
// viewport coordinates, as these events expect.
TEST(HistoryView, ADragOverAFolderHeaderLightsItAndDropsThere)
{
    Scene s;
    s.view.show();
    QCoreApplication::processEvents();
    SessionsTree* list = s.view.sessions()->tree();
    SessionsItemModel* items = s.view.sessions()->items();
    const QModelIndex design = items->index(1, 0);
    ASSERT_EQ(items->itemKind(design), SessionsItemModel::Item::folderHeader);
    const QPoint onHeader = list->visualRect(design).center();
    const QPoint onGroupRow = list->visualRect(items->indexOf("s1")).center();
    QMimeData data;
    data.setText("s7");

    QDragEnterEvent enter(onHeader, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent over(onHeader, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(s.model.dropTarget(), QString("F1"));
    // Over a row of a group: no target, and no highlight.
    QDragMoveEvent away(onGroupRow, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &away);
    EXPECT_EQ(s.model.dropTarget(), std::nullopt);
    EXPECT_FALSE(away.isAccepted());
    QCoreApplication::sendEvent(list->viewport(), &over);
    EXPECT_EQ(s.model.dropTarget(), QString("F1"));
    QDropEvent drop(onHeader, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(s.model.dropTarget(), std::nullopt);
    // The model records the folder during the drop itself, before anything settles; the list's
    // rows are compared after settling.
    EXPECT_EQ(s.model.inFolder().value("s7"), "F1");
    settleAll(s.model);
    EXPECT_EQ(tree(*items)[1], "Design: s7,s5,s6");

    // A click on the header closes its section, and another opens it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onHeader);
    EXPECT_EQ(s.model.collapsed(), QSet<QString>{"F1"});
    settleAll(s.model);
    EXPECT_FALSE(list->isExpanded(items->index(1, 0)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(items->index(1, 0)).center());
    EXPECT_TRUE(s.model.collapsed().isEmpty());
}

TEST(HistoryView, FindKeysWorkWhileTheWindowIsActive)
{
    Scene s;
    SessionsList::select(s.model, QString("s1"));
    settleAll(s.model);
    s.view.show();
    // Window shortcuts work in the active window, so the key presses below depend on this and not
    // just on show().
    QApplication::setActiveWindow(&s.view);
    QCoreApplication::processEvents();
    FindBar* find = s.view.middle()->findBar();
    // Ctrl+G does nothing with an empty find text; Ctrl+F puts the focus in the field.
    QTest::keyClick(&s.view, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(s.model.findIndex(), -1);
    QTest::keyClick(&s.view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(s.view.finding());
    QTest::keyClicks(find->field(), "the");
    // Typing picks the first match by itself. There are two for "the" in s1, so Ctrl+G goes from 0
    // to 1 and Ctrl+Shift+G back to 0.
    EXPECT_EQ(s.model.findIndex(), 0);
    QTest::keyClick(&s.view, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(s.model.findIndex(), 1);
    QTest::keyClick(&s.view, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.model.findIndex(), 0);
    // The images tab has no find bar, so no find keys.
    s.model.setTab(1);
    QCoreApplication::processEvents();
    QTest::keyClick(&s.view, Qt::Key_G, Qt::ControlModifier);
    // With the first of two matches current, a working Ctrl+G would have moved the index to 1, so
    // 0 shows that the key did nothing.
    EXPECT_EQ(s.model.findIndex(), 0);
}

TEST(HistoryView, ControlsFollowTheModel)
{
    Scene s;
    SessionsColumn* sessions = s.view.sessions();
    // Typing in the search field filters the list as it goes.
    QTest::keyClicks(sessions->searchField(), "parser");
    EXPECT_EQ(s.model.search(), "parser");
    settleAll(s.model);
    // What a search leaves: the pinned answers row stays though s4 is filtered out, a folder
    // without matches keeps its header over a "placeholder" row, and date groups without matches
    // disappear.
    EXPECT_EQ(tree(*sessions->items()), QStringList({"Pinned: pinned-turns", "Design: placeholder", "Today: s1"}));
    sessions->searchField()->clear();
    settleAll(s.model);

    // The filter button turns to the filled symbol while filters differ from their defaults.
    EXPECT_EQ(sessions->filterButton()->property("symbol").toString(), "line.3.horizontal.decrease.circle");
    // The default status is "active", so "all" is enough to fill the symbol. Setting it back
    // afterwards keeps the filter out of the checks that follow.
    s.model.setStatus("all");
    EXPECT_EQ(sessions->filterButton()->property("symbol").toString(), "line.3.horizontal.decrease.circle.fill");
    EXPECT_EQ(sessions->filterButton()->toolTip(), HistoryMenus::filterTooltip);
    s.model.setStatus("active");

    // A pinned turn of the session stands twice; choosing its pinned row tags it "pin:".
    TurnsColumn* middle = s.view.middle();
    s.model.togglePin(s.model.turns()[1]);
    settleAll(s.model);
    QStandardItemModel* turns = middle->turnItems();
    ASSERT_EQ(turns->rowCount(), 2);
    EXPECT_EQ(turns->item(0)->data(TurnsDelegate::TopRole).toString(), "Pinned");
    EXPECT_EQ(turns->item(1)->data(TurnsDelegate::TopRole).toString(), "All turns");
    const QModelIndex pinnedRow = turns->item(0)->child(0)->index();
    EXPECT_TRUE(pinnedRow.data(TurnsDelegate::PinRole).toBool());
    EXPECT_TRUE(turns->item(1)->child(1)->data(TurnsDelegate::PinRole).toBool());
    EXPECT_FALSE(turns->item(1)->child(0)->data(TurnsDelegate::PinRole).toBool());
    middle->turnsList()->selectionModel()->setCurrentIndex(pinnedRow, QItemSelectionModel::ClearAndSelect);
    // Both rows lead to the same turn, so the tag tells which was chosen: "pin:" and the id for
    // the pinned row, the id alone for the one under "All turns".
    EXPECT_EQ(s.model.turnTag(), "pin:" + s.model.turns()[1].id());
    EXPECT_EQ(s.model.turn(), s.model.turns()[1]);
    // Deselecting writes none.
    middle->turnsList()->selectionModel()->clearSelection();
    EXPECT_EQ(s.model.turnTag(), std::nullopt);
    EXPECT_EQ(s.model.turn(), std::nullopt);

    // Nothing selected: "Pick a session", and no notice without other-account sessions.
    SessionsList::select(s.model, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(middle->page(), 2);
    EXPECT_TRUE(s.view.turnDetail()->texts().contains(HistoryLook::pickTurn));
    // This answer replaces the scene's, so the reload has to take away the notice that the two
    // sessions in another account had put up.
    s.engine.script("app-accounts", QJsonObject{{"stdout", R"({"other":0})"}});
    s.model.load();
    settleAll(s.model);
    EXPECT_FALSE(sessions->notice()->isVisibleTo(&s.view));
}

TEST(HistoryView, TheFilterButtonTakesASwitchOfAppearance)
{
    Scene s;
    SessionsColumn* sessions = s.view.sessions();
    // Qt then treats the widget as shown, with its events and layout, without putting a window on
    // the screen.
    s.view.setAttribute(Qt::WA_DontShowOnScreen);
    s.view.show();
    // Dark goes first and light last, so the second round is a real switch and the application is
    // left light for the tests after.
    for (const bool dark : {true, false}) {
        QApplication::setPalette(Appearance::palette(dark));
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QString symbol = sessions->filterButton()->property("symbol").toString();
        const Palette::Tone tone = dark ? Palette::Tone::dark : Palette::Tone::light;
        // Compares pixels with an icon drawn afresh in the tone's secondary colour; one kept from
        // the former appearance would differ in colour.
        EXPECT_EQ(sessions->filterButton()->icon().pixmap(18).toImage(),
                  Symbols::icon(symbol, Palette::secondary(tone), 18).pixmap(18).toImage())
            << dark;
    }
}

// An empty list says so once it is read, and not while it is being read or has rows.
TEST(HistoryView, AnEmptyHistorySaysThereAreNoSessionsYet)
{
    {
        // Set up by hand because Scene would lay out sessions. The inner block destroys this
        // clock, engine, model and view before the Scene below makes its own, so the two sets do
        // not overlap.
        FakeClock clock{nowHistoryView};
        EngineRoot engine;
        engine.script("history", QJsonObject{{"stdout", "[]"}});
        engine.script("app-accounts", QJsonObject{{"stdout", R"({"other":0})"}});
        engine.script("app-sidebar", QJsonObject{{"stdout", R"({"group":"date","sort":"recency"})"}});
        HistoryModel model;
        HistoryView view{model};
        view.resize(1080, 680);
        view.show();
        model.load();
        settleAll(model);
        ASSERT_FALSE(model.loading());
        QLabel* empty = view.sessions()->emptyText();
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->isVisibleTo(&view));
        EXPECT_EQ(empty->text(), "No sessions yet");
    }
    Scene s;
    EXPECT_FALSE(s.view.sessions()->emptyText()->isVisibleTo(&s.view));
}
