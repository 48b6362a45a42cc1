// The detail pane drawn offscreen: its labels follow the board in place, its
// menu is the card's actions, and a render of a picked card to look at.
#include "../BoardFixtures.h"
#include "board/view/ChecklistDetail.h"
#include "support/FakeAlerts.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// Uses isVisibleTo(), which asks whether a label would show if the pane did, so it works on a pane
// that was never put on screen. Labels with no text are skipped, as a hidden section may leave
// them behind.
QStringList visibleTexts(const QWidget& pane)
{
    QStringList out;
    for (const QLabel* l : pane.findChildren<QLabel*>())
        if (l->isVisibleTo(&pane) && !l->text().isEmpty()) out << l->text();
    return out;
}

// Separators appear as "—", so a comparison also checks where the groups of the menu are divided.
QStringList menuTitles(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

// Card 12 fills each section the pane can be asked about here: 09:00 to 11:15 gives "2h15m" and an
// estimate of 120 minutes gives "2h". Its second note has a time that is no date, to be shown as
// it stands, and a text that looks like markup. Card 13 has nothing but a title, so switching to
// it must empty those sections.
QJsonArray cardsChecklistDetail()
{
    return {
        card(12, "done", {{"text", "Cache the board between reads"},
                          {"about", "Reading twice a second is wasteful on big boards."},
                          {"accepted", "2026-03-02T08:00:00Z"}, {"quote", "Yes, cache it"}, {"estimate", 120},
                          {"started", "2026-03-02T09:00:00Z"}, {"finished", "2026-03-02T11:15:00Z"},
                          {"proof", "tests/board green"}, {"words", QJsonArray{"Cache the board", "Keep the board"}},
                          {"notes", QJsonArray{QJsonObject{{"at", "2026-03-02T10:00:00Z"}, {"by", "claude"}, {"text", "Halfway: reads are cached."}},
                                               QJsonObject{{"at", "later"}, {"by", "me"}, {"text", "<i>Looks good</i>"}}}}}),
        card(13, "now", {{"text", "Plain card"}}),
    };
}

}  // namespace

TEST(ChecklistDetail, FollowsThePickedCardInPlace)
{
    EngineRoot engine;
    FakeAlerts alerts;
    ChecklistModel board;
    loadBoard(board, engine, boardReply(cardsChecklistDetail()));
    ChecklistDetail pane(board);
    Render::grab(&pane, {260, 640});
    // With no card picked the pane describes the board itself, under the board's name.
    EXPECT_TRUE(visibleTexts(pane).contains("The vesk checklist"));

    // Selecting exactly one card also picks it, and the pane follows the pick without being told
    // separately.
    board.setSelection({12});
    const QStringList texts = visibleTexts(pane);
    for (const char* t : {"#12", "Cache the board between reads", "State", "Done", "Took", "2h15m", "Estimate", "2h",
                          "Earlier wording", "Keep the board", "Notes", "<i>Looks good</i>", "me · later"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texts.contains("The vesk checklist"));
    // Earlier wordings are struck through; texts are never read as markup.
    for (const QLabel* l : pane.findChildren<QLabel*>()) {
        if (l->text() == "Keep the board") {
            EXPECT_TRUE(l->font().strikeOut());
        }
        if (l->text() == "<i>Looks good</i>") {
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
    }
    const QImage image = Render::grab(&pane, {260, 640});
    Render::save(image, QStringLiteral("checklist-detail-picked"));

    // Another card reuses the same labels; its missing sections go.
    const QList<QLabel*> before = pane.findChildren<QLabel*>();
    board.setSelection({13});
    EXPECT_EQ(pane.findChildren<QLabel*>(), before);
    EXPECT_TRUE(visibleTexts(pane).contains("To do"));
    EXPECT_FALSE(visibleTexts(pane).contains("Earlier wording"));
    EXPECT_FALSE(visibleTexts(pane).contains("Notes"));

    // Two rows picked: about the board again.
    board.setSelection({12, 13});
    EXPECT_TRUE(visibleTexts(pane).contains("The vesk checklist"));
}

TEST(ChecklistDetail, TheButtonsMenuIsTheCardsActions)
{
    EngineRoot engine;
    FakeAlerts alerts;
    ChecklistModel board;
    loadBoard(board, engine, boardReply(cardsChecklistDetail()));
    ChecklistDetail pane(board);
    board.setPicked(13);
    QMenu* menu = pane.actionsMenu();
    ASSERT_EQ(pane.findChild<QToolButton*>("actions")->menu(), menu);
    // The menu is filled when it is about to open. Emitting the signal by hand fills it without
    // putting a popup on screen.
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(menuTitles(menu), (QStringList{"Start", "Mark done", "Move to Detours", "Reword…", "Estimate", "Add a note…", "—", "Drop…"}));
    // Counting from 0, "Estimate" is the fifth entry of the list checked above, and it carries a
    // submenu.
    QMenu* estimate = menu->actions().at(4)->menu();
    ASSERT_TRUE(estimate);
    EXPECT_EQ(menuTitles(estimate), (QStringList{"No estimate", "—", "15m", "30m", "1h", "2h", "4h", "1d"}));

    const qsizetype calls = engine.callArgs().size();
    // The last entry is "1d". The call below sends it as "8h": a day here is eight hours of work,
    // not 24.
    estimate->actions().last()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().size() > calls; }, 20000));
    ASSERT_TRUE(settle(board));
    EXPECT_EQ(engine.callArgs().at(calls), (QStringList{"checklist", "--by", "vuxel", "--repo", "/r", "--estimate", "8h", "--", "estimate", "13"}));

    // Opening again builds the menu anew for the card now picked.
    board.setPicked(12);
    Q_EMIT menu->aboutToShow();
    // Card 12 is done, so the actions for moving, rewording and estimating are gone. The old
    // entries must be cleared first, or the two would be added to them.
    EXPECT_EQ(menuTitles(menu), (QStringList{"Reopen", "Add a note…"}));
}

TEST(ChecklistDetail, RendersAWorkspaceBoardWithNothingPicked)
{
    EngineRoot engine;
    ChecklistModel board;
    // Overrides the board's name and makes it a workspace board; the title follows the name
    // "tools", not the workspace "main".
    loadBoard(board, engine, boardReply(cardsChecklistDetail(), {{"workspace", "main"}, {"name", "tools"}}));
    ChecklistDetail pane(board);
    const QImage image = Render::grab(&pane, {260, 420});
    Render::save(image, QStringLiteral("checklist-detail-workspace"));
    const QStringList texts = visibleTexts(pane);
    // The count catches leftovers: a section heading shown with no card picked would make it more
    // than three.
    EXPECT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.first(), "The tools checklist");
}
