// The board's columns and the bulk bar over the stand-in engine: cards in
// their columns, picking by click, drops turned into verbs or refused, and
// bulk actions sent one id at a time with one summary.
#include "../BoardFixtures.h"
#include "board/view/BulkBar.h"
#include "board/view/ChecklistBoard.h"
#include "board/view/ChecklistCard.h"
#include "board/view/ChecklistColumn.h"
#include "board/ChecklistBoardContent.h"
#include "support/FakeAlerts.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QToolButton>
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace {

// The options each changing call starts with. A call's own options follow, then "--", the verb and
// the id, so tests append only what differs.
const QStringList verbHead{"checklist", "--by", "vuxel", "--repo", "/r"};
// The read that follows a change. It carries "--json", which the changing calls don't, so it can't
// be built from the list above.
const QStringList boardShowCall{"checklist", "--by", "vuxel", "--json", "--repo", "/r", "--", "show"};

// Each card covers one case. Card 3 is started and so sorts ahead of 2. Card 4 has a start that is
// no date, so its time taken can't be worked out. Card 5 has no start at all, so its time counts
// from acceptance: 08:00 to 08:45 is 45 minutes. Card 6 is in a state the board has no column for.
QJsonArray cards()
{
    return {card(1, "backlog"), card(2, "now"), card(3, "now", {{"started", "2026-03-02T09:00:00Z"}}),
            card(4, "done", {{"started", "soon"}, {"finished", "2026-03-02T10:00:00Z"}}),
            card(5, "done", {{"accepted", "2026-03-02T08:00:00Z"}, {"finished", "2026-03-02T08:45:00Z"}, {"estimate", 30}}),
            card(6, "dropped"), card(7, "backlog"), card(8, "backlog")};
}

void scriptChecklist(EngineRoot& engine, const QJsonObject& verbs = {})
{
    QJsonObject all = verbs;
    // Inserted last, so it replaces any "show" passed in. Each read returns the same cards
    // whatever verbs ran before, so tests check the calls sent, not cards that moved.
    all.insert("show", QJsonObject{{"stdout", boardReply(cards())}});
    engine.script(QStringLiteral("checklist"), QJsonObject{{"verbs", all}});
}

// Reads the ids from the card widgets in the column's order, so a comparison checks sorting too.
QList<qint64> ids(const ChecklistColumn* column)
{
    QList<qint64> out;
    for (const ChecklistCard* c : column->cards()) out << c->item().id;
    return out;
}

// Drops `text` on a column as a drag from anywhere would.
void dropOn(ChecklistColumn* column, const QString& text)
{
    // The events only point at this data. It can live on the stack because sendEvent() returns
    // after the column has handled the event.
    QMimeData mime;
    mime.setText(text);
    QDragEnterEvent enter(QPoint(20, 60), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(column, &enter);
    // Accepted means only that the column takes dropped text. Text that is no card and moves that
    // are refused pass these checks too; what becomes of them is decided afterwards.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 60), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(column, &drop);
    EXPECT_TRUE(drop.isAccepted());
}

}  // namespace

TEST(ChecklistBoard, CardsSitInTheirColumnsInOrder)
{
    EngineRoot engine;
    scriptChecklist(engine);
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    ChecklistBoard view(board, ChecklistBoardContent::boardColumns());
    Render::grab(&view, {900, 500});
    EXPECT_EQ(ids(view.column("now")), (QList<qint64>{3, 2}));  // started first
    EXPECT_EQ(ids(view.column("backlog")), (QList<qint64>{1, 7, 8}));
    EXPECT_EQ(ids(view.column("done")), (QList<qint64>{4, 5}));
    // The board leaves dropped cards out, so asking for that column gives null rather than an
    // empty column.
    EXPECT_EQ(view.column("dropped"), nullptr);
    EXPECT_EQ(view.column("backlog")->countText(), "3");
    EXPECT_EQ(view.column("now")->card(3)->footerTexts(), (QStringList{"#3", "Doing"}));
    EXPECT_EQ(view.column("done")->card(4)->footerTexts(), (QStringList{"#4", "took ?"}));
    EXPECT_EQ(view.column("done")->card(5)->footerTexts(), (QStringList{"#5", "est 30m", "took 45m"}));

    // A click picks the card without touching the selection.
    board.setSelection({7, 8});
    ChecklistCard* card2 = view.column("now")->card(2);
    QTest::mouseClick(card2, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(board.picked(), 2);
    EXPECT_TRUE(card2->isPicked());
    EXPECT_EQ(board.selection(), (QSet<qint64>{7, 8}));

    // The card's menu is its actions.
    card2->openMenu(card2->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(card2->menu()->actions().first()->text(), "Start");
    card2->menu()->close();

    // A reload keeps the cards that stayed.
    ChecklistCard* kept = view.column("backlog")->card(7);
    // Without an argument, load() reads the same repository again.
    board.load();
    ASSERT_TRUE(settle(board));
    // Compares the widgets' addresses, not their contents: a column that rebuilt its cards would
    // fail even if it looked the same.
    EXPECT_EQ(view.column("backlog")->card(7), kept);
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ChecklistBoard, DropsBecomeVerbsOrRefusals)
{
    EngineRoot engine;
    FakeAlerts alerts;
    scriptChecklist(engine);
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    ChecklistBoard view(board, ChecklistBoardContent::boardColumns());
    Render::grab(&view, {900, 500});

    // Backlog onto Now: accept into Now, no estimate.
    qsizetype calls = engine.callArgs().size();
    dropOn(view.column("now"), "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().size() > calls; }, 20000));
    ASSERT_TRUE(settle(board));
    // Exactly two calls: the move, then one read to refresh the board.
    EXPECT_EQ(engine.callArgs().mid(calls), (QList<QStringList>{verbHead + QStringList{"--to", "now", "--", "accept", "1"}, boardShowCall}));

    // Onto its own column, or text that is no card: nothing.
    calls = engine.callArgs().size();
    // Three ways to end in nothing: card 2 is already in this column, "hello" is not a number, and
    // there is no card 99.
    dropOn(view.column("now"), "2");
    dropOn(view.column("now"), "hello");
    dropOn(view.column("now"), "99");
    // Lets anything the drops queued run before the count is compared; otherwise a late call could
    // go unnoticed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(settle(board));
    EXPECT_EQ(engine.callArgs().size(), calls);
    EXPECT_TRUE(alerts.shown().isEmpty());

    // Done onto Detours: refused with an alert, nothing sent.
    dropOn(view.column("detours"), "4");
    // The alert may come only after the drop event has returned, so the test waits for it instead
    // of looking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.shown().isEmpty(); }, 5000));
    EXPECT_EQ(alerts.shown().first().message, "Can't move #4 there");
    EXPECT_EQ(alerts.shown().first().informative, "Reopen it into Now first.");
    EXPECT_EQ(engine.callArgs().size(), calls);
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ChecklistBoard, BulkActionsGoOneIdAtATimeWithOneSummary)
{
    EngineRoot engine;
    FakeAlerts alerts;
    // The list holds the replies to successive "drop" calls: success, failure, success. Ids go out
    // in ascending order, so the failure meets card 7.
    scriptChecklist(engine, {{"drop", QJsonArray{QJsonObject{}, QJsonObject{{"exit", 1}, {"stderr", "already dropped\n"}}, QJsonObject{}}}});
    ChecklistModel board;
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
    BulkBar bar(board);
    EXPECT_TRUE(bar.giveTo()->isHidden());  // a repository board
    // Given out of order on purpose: the calls below must still go 1, 7, 8.
    board.setSelection({8, 1, 7});

    // Cancelled, or blanks only: nothing, and the selection stays.
    alerts.answerWith(1);
    bar.button("Drop…")->click();
    alerts.answerWith(0);
    alerts.type("  \t ");
    bar.button("Drop…")->click();
    ASSERT_EQ(alerts.questions().size(), 2);
    EXPECT_EQ(alerts.questions().first().message, "Why drop them?");
    EXPECT_EQ(alerts.questions().first().text, "");
    EXPECT_EQ(alerts.questions().first().buttons, (QStringList{"Drop", "Cancel"}));
    EXPECT_EQ(board.selection(), (QSet<qint64>{1, 7, 8}));

    const qsizetype calls = engine.callArgs().size();
    alerts.type(" Not this month ");
    bar.button("Drop…")->click();
    // The selection is cleared when the bulk action is through, so an empty selection marks its
    // end. It had to survive the two attempts above for this wait to mean anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.selection().isEmpty(); }, 20000));
    ASSERT_TRUE(settle(board));
    // The reason is trimmed before it is sent: " Not this month " loses its outer spaces.
    const QStringList why{"--why", "Not this month"};
    // The failure on 7 doesn't keep 8 from being sent, and the board is read once at the end, not
    // after each id.
    EXPECT_EQ(engine.callArgs().mid(calls), (QList<QStringList>{verbHead + why + QStringList{"--", "drop", "1"},
                                                                verbHead + why + QStringList{"--", "drop", "7"},
                                                                verbHead + why + QStringList{"--", "drop", "8"}, boardShowCall}));
    ASSERT_EQ(alerts.shown().size(), 1);
    // Only failures are reported, gathered in one alert. The engine's message loses its line break
    // and gets the card's number in front.
    EXPECT_EQ(alerts.shown().first().message, "1 not done");
    EXPECT_EQ(alerts.shown().first().informative, "#7: already dropped");

    // Accept into Detours over the selection at the click.
    board.setSelection({2, 1});
    const qsizetype more = engine.callArgs().size();
    bar.button("Accept into Detours")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.selection().isEmpty(); }, 20000));
    ASSERT_TRUE(settle(board));
    // Looks at the first two calls only. Card 2 is already in Now and is sent all the same: the
    // bar passes on the whole selection, in ascending order.
    EXPECT_EQ(engine.callArgs().mid(more, 2), (QList<QStringList>{verbHead + QStringList{"--to", "detours", "--", "accept", "1"},
                                                                  verbHead + QStringList{"--to", "detours", "--", "accept", "2"}}));
    EXPECT_TRUE(engine.waitUntilDone());
}
