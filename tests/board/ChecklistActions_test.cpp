// A card's actions as data, what each entry sends, and the two prompts.
#include "BoardFixtures.h"
#include "board/ChecklistActions.h"
#include "support/FakeAlerts.h"
#include "support/QtPrinting.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using Entry = ChecklistActions::Entry;

// Titles in order; a separator is "—", a submenu "Title ›", a disabled entry "(Title)".
QStringList titles(const QList<Entry>& entries)
{
    QStringList out;
    for (const Entry& e : entries) {
        if (e.kind == Entry::Kind::separator) out << QStringLiteral("—");
        else if (e.kind == Entry::Kind::submenu) out << e.title + QStringLiteral(" ›");
        else out << (e.enabled ? e.title : QLatin1Char('(') + e.title + QLatin1Char(')'));
    }
    return out;
}

// Follows one title per level, written without the "›" that titles() adds. It commits to the first
// match at each level and gives null when a step is missing. The path must not be empty. The
// result points into `entries`, so that list has to outlive it.
const Entry* find(const QList<Entry>& entries, const QStringList& path)
{
    for (const Entry& e : entries) {
        if (e.title != path.first()) continue;
        return path.size() == 1 ? &e : find(e.children, path.mid(1));
    }
    return nullptr;
}

// The board reads itself again after each change, so this call is expected right behind every verb
// that was sent. Unlike the verbs, it asks for JSON.
const QStringList show{"checklist", "--by", "vuxel", "--json", "--repo", "/r", "--", "show"};

// A board of /r: card 12 in the backlog, 13 in Now (started), 14 in Now, 15 in
// Detours, 16 done, 17 dropped, 18 in a list of its own.
class Actions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reply has both "workspace" and "repos", since "Give to" needs the two together. It
        // stays the same for later reloads, so a card is still in its old list after a verb and
        // one table row cannot disturb the next.
        loadBoard(board, engine, boardReply({
            card(12, "backlog", {{"about", "Old words"}, {"repo", "api"}}), card(13, "now", {{"started", "2026-03-02T10:00:00Z"}}),
            card(14, "now"), card(15, "detours"), card(16, "done"), card(17, "dropped"), card(18, "someday"),
        }, {{"workspace", "main"}, {"repos", QJsonArray{"api", "web"}}}));
        // No value means every repository; an empty string would mean only the cards without one.
        board.setFilter(std::nullopt);
    }
    ChecklistActions actions(qint64 id)
    {
        // Looks the card up on each call, because running an entry makes the board load again.
        for (const ChecklistItem& c : board.everything())
            if (c.id == id) return ChecklistActions(board, c);
        ADD_FAILURE() << "no card " << id;
        // ADD_FAILURE records the failure but does not return, so an empty card stands in for the
        // one not found.
        return ChecklistActions(board, {});
    }
    // Runs an entry and answers what it started; the calls it made.
    QList<QStringList> choose(qint64 id, const QStringList& path)
    {
        // The list of calls already holds the load from SetUp and those of earlier entries;
        // mid(before) below cuts them off.
        const qsizetype before = engine.callArgs().size();
        // Kept in a variable because find() returns a pointer into it, and the entry is used
        // several statements later. A temporary would be gone by then.
        const QList<Entry> entries = actions(id).entries();
        const Entry* e = find(entries, path);
        if (!e || !e->run) {
            ADD_FAILURE() << path.join(" › ").toStdString();
            return {};
        }
        e->run();
        // Waits for the verb and for the reload it causes. Reading the calls sooner could miss the
        // second one.
        EXPECT_TRUE(settle(board));
        return engine.callArgs().mid(before);
    }

    // Members are destroyed in reverse order, so the board goes first, while the engine and the
    // alerts still exist.
    EngineRoot engine;
    FakeAlerts alerts;
    ChecklistModel board;
};

// Builds the expected arguments of a change. In `tail`, options come before "--" and the verb with
// its card number and texts after it, so a text that starts with a dash is not taken for an
// option.
QStringList verb(const QStringList& tail)
{
    return QStringList{"checklist", "--by", "vuxel", "--repo", "/r"} + tail;
}

}  // namespace

TEST_F(Actions, EntriesFollowTheCardsList)
{
    // Cards 13 and 14 differ only in that 13 has started, which removes "Start". The move entry
    // names the other of the two lists. Done and dropped cards can only be reopened or given a
    // note, while a card in an unknown list can be reopened but also given away or dropped.
    const struct {
        qint64 id;
        QStringList titles;
    } table[] = {
        {12, {"Accept into Now ›", "Accept into Detours ›", "Edit…", "Estimate ›", "Give to ›", "Add a note…", "—", "Drop…"}},
        {13, {"Mark done", "Move to Detours", "Reword…", "Estimate ›", "Give to ›", "Add a note…", "—", "Drop…"}},
        {14, {"Start", "Mark done", "Move to Detours", "Reword…", "Estimate ›", "Give to ›", "Add a note…", "—", "Drop…"}},
        {15, {"Start", "Mark done", "Move to Now", "Reword…", "Estimate ›", "Give to ›", "Add a note…", "—", "Drop…"}},
        {16, {"Reopen", "Add a note…"}},
        {17, {"Reopen", "Add a note…"}},
        {18, {"Reopen", "Give to ›", "Add a note…", "—", "Drop…"}},
    };
    for (const auto& row : table) EXPECT_EQ(titles(actions(row.id).entries()), row.titles) << row.id;

    const QStringList estimates{"No estimate", "—", "15m", "30m", "1h", "2h", "4h", "1d"};
    const auto backlog = actions(12).entries();
    EXPECT_EQ(titles(find(backlog, {"Accept into Now"})->children), estimates);
    EXPECT_EQ(titles(find(backlog, {"Estimate"})->children), estimates);
    // The card's own repository is there but cannot be chosen; a card without one can go anywhere.
    EXPECT_EQ(titles(find(backlog, {"Give to"})->children), (QStringList{"(api)", "web"}));
    // The temporary list lives until the end of the full expression, so the pointer from find() is
    // still good here.
    EXPECT_EQ(titles(find(actions(14).entries(), {"Give to"})->children), (QStringList{"api", "web"}));
}

TEST_F(Actions, NoGiveToOffAWorkspaceBoard)
{
    // Each board lacks one half of what the entry needs: the first has repositories but no
    // workspace, the second a workspace but no repositories.
    loadBoard(board, engine, boardReply({card(12, "backlog")}, {{"repos", QJsonArray{"api", "web"}}}));
    EXPECT_FALSE(titles(actions(12).entries()).contains("Give to ›"));
    loadBoard(board, engine, boardReply({card(12, "backlog")}, {{"workspace", "main"}}));
    EXPECT_FALSE(titles(actions(12).entries()).contains("Give to ›"));
}

TEST_F(Actions, EachEntrySendsItsVerb)
{
    // A day is sent as eight hours, so "1d" becomes "8h", while the other estimates tried go out
    // as shown. "No estimate" leaves the option out instead of sending an empty value.
    const struct {
        qint64 id;
        QStringList path;
        QStringList sent;
    } table[] = {
        {12, {"Accept into Now", "4h"}, verb({"--to", "now", "--estimate", "4h", "--", "accept", "12"})},
        {12, {"Accept into Detours", "No estimate"}, verb({"--to", "detours", "--", "accept", "12"})},
        {12, {"Accept into Now", "1d"}, verb({"--to", "now", "--estimate", "8h", "--", "accept", "12"})},
        {12, {"Estimate", "1d"}, verb({"--estimate", "8h", "--", "estimate", "12"})},
        {12, {"Estimate", "No estimate"}, verb({"--", "estimate", "12"})},
        {14, {"Estimate", "15m"}, verb({"--estimate", "15m", "--", "estimate", "14"})},
        {14, {"Start"}, verb({"--", "start", "14"})},
        {14, {"Mark done"}, verb({"--", "done", "14"})},
        {14, {"Move to Detours"}, verb({"--to", "detours", "--", "move", "14"})},
        {15, {"Move to Now"}, verb({"--to", "now", "--", "move", "15"})},
        {16, {"Reopen"}, verb({"--", "reopen", "16"})},
        {12, {"Give to", "web"}, verb({"--for", "web", "--", "retag", "12"})},
    };
    // Compares the whole list of calls: one verb, then one reload, and nothing else.
    for (const auto& row : table)
        EXPECT_EQ(choose(row.id, row.path), (QList<QStringList>{row.sent, show})) << row.path.join(" › ").toStdString();
    // None of the entries above may stop to ask for text.
    EXPECT_TRUE(alerts.questions().isEmpty());
}

TEST_F(Actions, NotesAndDropsAskFirst)
{
    // Sets what the prompt will return; the spaces around it must not reach the engine.
    alerts.type(QStringLiteral("  Half done  "));
    EXPECT_EQ(choose(16, {"Add a note…"}), (QList<QStringList>{verb({"--", "note", "16", "Half done"}), show}));
    ASSERT_EQ(alerts.questions().size(), 1);
    const Alerts::TextQuestion& q = alerts.questions().first();
    EXPECT_EQ(q.message, "Add a note");
    EXPECT_EQ(q.text, "");
    EXPECT_EQ(q.buttons, (QStringList{"Add", "Cancel"}));
    EXPECT_EQ(QSize(q.fieldWidth, q.fieldHeight), QSize(320, 24));

    // A blank note counts as no answer, so there is no verb and no reload either.
    alerts.type(QStringLiteral(" \t "));
    EXPECT_TRUE(choose(16, {"Add a note…"}).isEmpty());

    alerts.type(QStringLiteral("Duplicate of #3"));
    // The reason travels as the option "--why", before the "--", whereas a note is a plain
    // argument after the card number.
    EXPECT_EQ(choose(14, {"Drop…"}), (QList<QStringList>{verb({"--why", "Duplicate of #3", "--", "drop", "14"}), show}));
    EXPECT_EQ(alerts.questions().last().message, "Why drop it?");
    EXPECT_EQ(alerts.questions().last().buttons, (QStringList{"Drop", "Cancel"}));
    // Button 1 is the second of the list, "Cancel".
    alerts.answerWith(1);
    EXPECT_TRUE(choose(14, {"Drop…"}).isEmpty());
}

TEST_F(Actions, EditAndRewordSendTheTitleAndDescription)
{
    alerts.type(QStringLiteral("  New title "));
    alerts.typeSecond(QStringLiteral(" New words "));
    // Both texts are trimmed. The description goes into "--about" and the title follows the card
    // number. A backlog card sends "edit"; card 14 in Now sends "reword" below.
    EXPECT_EQ(choose(12, {"Edit…"}), (QList<QStringList>{verb({"--about", "New words", "--", "edit", "12", "New title"}), show}));
    ASSERT_EQ(alerts.pairQuestions().size(), 1);
    const Alerts::TextPairQuestion& q = alerts.pairQuestions().first();
    EXPECT_EQ(q.message, "Edit");
    EXPECT_EQ(q.first, "Card 12");
    EXPECT_EQ(q.second, "Old words");
    EXPECT_EQ(q.firstPlaceholder, "Title");
    EXPECT_EQ(q.secondPlaceholder, "Description");
    EXPECT_EQ(q.buttons, (QStringList{"Save", "Cancel"}));
    EXPECT_EQ(QSize(q.fieldWidth, q.fieldHeight), QSize(360, 24));

    // An emptied description is sent, as an empty argument; an emptied title sends nothing.
    alerts.type(QStringLiteral("Kept"));
    alerts.typeSecond(QStringLiteral("  "));
    EXPECT_EQ(choose(14, {"Reword…"}), (QList<QStringList>{verb({"--about", "", "--", "reword", "14", "Kept"}), show}));
    EXPECT_EQ(alerts.pairQuestions().last().message, "Reword");
    EXPECT_EQ(alerts.pairQuestions().last().second, "");  // a card without a description
    EXPECT_EQ(alerts.pairQuestions().last().buttons, (QStringList{"Reword", "Cancel"}));
    // A blank title cancels the whole edit, even though the description was changed.
    alerts.type(QStringLiteral(" \t"));
    alerts.typeSecond(QStringLiteral("Changed"));
    EXPECT_TRUE(choose(12, {"Edit…"}).isEmpty());
    alerts.type(QStringLiteral("Fine"));
    alerts.answerWith(1);
    EXPECT_TRUE(choose(12, {"Edit…"}).isEmpty());
}

TEST(ChecklistPrompts, AnswersAreTrimmedAndBlanksAreNone)
{
    FakeAlerts alerts;
    // Each row gives the same answer to both prompts. The title decides whether there is an answer
    // at all, while a blank description is allowed and comes back empty. Of the buttons tried only
    // 0 accepts; -1 is refused just like "Cancel".
    const struct {
        const char* title;
        const char* description;
        int button;
        std::optional<QString> ask;
        std::optional<std::pair<QString, QString>> ask2;
    } table[] = {
        {" Title\t", " words ", 0, QStringLiteral("Title"), std::pair{QStringLiteral("Title"), QStringLiteral("words")}},
        {" \t ", "words", 0, std::nullopt, std::nullopt},
        {"Title", "", 0, QStringLiteral("Title"), std::pair{QStringLiteral("Title"), QString()}},
        {"Title", "words", 1, std::nullopt, std::nullopt},
        {"Title", "words", -1, std::nullopt, std::nullopt},
    };
    ChecklistItem c;
    c.text = QStringLiteral("Before");
    for (const auto& row : table) {
        alerts.type(QString::fromUtf8(row.title));
        alerts.typeSecond(QString::fromUtf8(row.description));
        alerts.answerWith(row.button);
        EXPECT_EQ(ChecklistActions::ask("Add a note", "", "Add"), row.ask) << row.title;
        EXPECT_EQ(ChecklistActions::ask2("Edit", c, "Save"), row.ask2) << row.title;
    }
}

TEST(ChecklistPrompts, TheNativeTwoFieldQuestion)
{
    const auto native = Alerts::makeNative();
    // Filled while the dialog is open and checked after it has closed. The gap starts at -1, so it
    // cannot pass for a measured 8.
    struct Seen {
        QString message;
        QStringList texts, placeholders;
        QList<QSize> sizes;
        int gap = -1;
        bool firstFocused = false;
    } seen;
    // Must be called before askPair(), which blocks until the dialog closes. The zero timer fires
    // once events are processed, which is in the dialog's own loop. The three arguments are copied
    // because they are gone by then; `seen` outlives the timer and is captured by reference.
    auto answer = [&](int button, const QString& title, const QString& description) {
        QTimer::singleShot(0, [&, button, title, description] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            const auto fields = dialog->findChildren<QLineEdit*>();
            ASSERT_EQ(fields.size(), 2);
            seen.message = dialog->findChild<QLabel*>()->text();
            // Reads the fields before the new texts go in, so that the starting values are what
            // gets recorded.
            for (QLineEdit* f : fields) {
                seen.texts << f->text();
                seen.placeholders << f->placeholderText();
                seen.sizes << f->size();
            }
            // QRect::bottom() is the last row inside the field, hence the extra 1. If the first
            // field starts at 0 and is 24 high, its bottom is 23; a second one at 32 gives 32 - 23
            // - 1 = 8.
            seen.gap = fields[1]->geometry().top() - fields[0]->geometry().bottom() - 1;
            seen.firstFocused = dialog->focusWidget() == fields[0];
            fields[0]->setText(title);
            fields[1]->setText(description);
            // Comes last because the click ends the dialog. The index follows the order of the
            // button list: 0 is "Reword", 1 is "Cancel".
            dialog->findChildren<QPushButton*>().at(button)->click();
        });
    };
    answer(0, "A", "B");
    // Each field's text is followed by its placeholder: "Old" with "Title", then "About" with
    // "Description".
    const auto result = native->askPair({"Reword", "Old", "Title", "About", "Description", {"Reword", "Cancel"}, 360, 24});
    EXPECT_EQ(result.button, 0);
    EXPECT_EQ(result.first, "A");
    EXPECT_EQ(result.second, "B");
    EXPECT_EQ(seen.message, "Reword");
    EXPECT_EQ(seen.texts, (QStringList{"Old", "About"}));
    EXPECT_EQ(seen.placeholders, (QStringList{"Title", "Description"}));
    EXPECT_EQ(seen.sizes, (QList<QSize>{QSize(360, 24), QSize(360, 24)}));
    EXPECT_EQ(seen.gap, 8);
    EXPECT_TRUE(seen.firstFocused);

    answer(1, "A", "B");
    EXPECT_EQ(native->askPair({"Reword", "Old", "Title", "", "Description", {"Reword", "Cancel"}, 360, 24}).button, 1);
}
