// Replies on real run folders, offscreen: plain text and Markdown with the
// stamp in the corner or on its own line, the working step, the cut-off
// answer, the failure views with "Show files", reactions in every style, and
// a page of them drawn light and dark for a look by eye.
#include "agents/Run.h"
#include "app/Appearance.h"
#include "platform/Defaults.h"
#include "support/FakeUserAccount.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/view/BubbleLabel.h"
#include "teamchat/view/CutReply.h"
#include "teamchat/view/PillReactions.h"
#include "teamchat/view/TapbackBadge.h"
#include "teamchat/view/TeamLineView.h"
#include "teamchat/view/TheirsBubble.h"
#include "ui/LinkButton.h"
#include "ui/MarkdownView.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Builds an assistant event holding a single tool_use block. The query serves both as the block's
// id and as its input, so events with different queries also differ in id. The tests later look
// for the query text in the step label.
QJsonObject toolUseEvent(const QString& query)
{
    return QJsonObject{{"type", "assistant"},
                       {"message", QJsonObject{{"content", QJsonArray{QJsonObject{
                                                    {"type", "tool_use"}, {"id", query}, {"name", "WebSearch"},
                                                    {"input", QJsonObject{{"query", query}}}}}}}}};
}

// Builds a result event flagged as an error. In a run with status "died" this text is what
// failureText() shows.
QJsonObject errorEvent(const QString& text)
{
    return QJsonObject{{"type", "result"}, {"is_error", true}, {"result", text}};
}

// A reply that ends in a table, the case in which the stamp gets its own line. The list reply in
// the fixture keeps its stamp in the corner.
const QString table = "Here is the week:\n\n| Day | Runs |\n|---|---|\n| Mon | 3 |\n| Tue | 5 |\n";

// One run per kind of content, addressed by index in the tests: 0 plain, 1 table, 2 heading and
// list, 3 working, 4 cut off, 5 interrupted, 6 died, 7 error. Add new runs at the end, since
// inserting one shifts the meaning of the later indexes. The drawing test loops over the whole
// list and picks up additions by itself.
struct BubbleFolder {
    ChatData data;
    QList<DataFolder::RunFolder> runs;
    BubbleFolder()
    {
        // Set before a bubble is built, so the clock style of the stamps does not depend on what
        // was stored earlier.
        Defaults::shared().setText("clock.style", "24");
        data.agent("chat");
        // The mention in this text does not turn it into Markdown: the tests expect run 0 in the
        // plain label.
        runs << data.chatRun("chat", "20260310-090000", "Hi").result("Fine, thanks. I read @Mirel's notes.");
        runs << data.chatRun("chat", "20260310-090100", "Week?").result(table);
        runs << data.chatRun("chat", "20260310-090200", "More").result("## Report\n\nAll **quiet** today.\n\n- one\n- two\n");
        runs << data.chatRun("chat", "20260310-090300", "Look", "working").events({toolUseEvent("weekend news")});
        // The "cut" file holds the 16 characters that were heard of a 53-character answer. Its
        // presence makes the bubble use a CutReply instead of the plain label.
        runs << data.chatRun("chat", "20260310-090400", "Talk").result("The whole answer, and then a lot more words after it.").file("cut", "The whole answer");
        runs << data.chatRun("chat", "20260310-090500", "Go", "interrupted");
        runs << data.chatRun("chat", "20260310-090600", "Go", "died").events({errorEvent("Quota reached — try tomorrow")});
        // There is no error event here, just the stderr.txt file, so this run fills errorText()
        // and leaves failureText() hidden. Run 6 is the reverse.
        runs << data.chatRun("chat", "20260310-090700", "Go", "error").file("stderr.txt", "Traceback\n  File x\nValueError: bad\n");
    }
    ::Run run(int i) const { return *runs[i].read(); }
};

// A part that may not be made yet is shown only once made.
bool shownIn(const QWidget* part, const QWidget* in) { return part && part->isVisibleTo(in); }

// Returns a bubble wired to the shared store and state, which is how later store and look changes
// reach it. Without a parent the caller owns it: the tests hold it in a unique_ptr or hand it to a
// layout. Passing true for group is what shows the avatar.
TheirsBubble* bubbleOf(const ::Run& run, QWidget* parent = nullptr, bool group = false)
{
    return new TheirsBubble(run, QString("Lead"), QColor(Qt::darkCyan), true, group, ChatID::mirel(),
                            AgentStore::shared(), TeamChat::state(), parent);
}

}  // namespace

// The bubbles are not shown on a screen, so visibility is asked with isVisibleTo() against the
// bubble itself; isVisible() would be false for a child of an unshown widget. Positions are
// compared after a grab at a fixed size.
TEST(TheirsBubble, TextStampPlacesAndContent)
{
    BubbleFolder folder;
    folder.data.store();
    std::unique_ptr<TheirsBubble> plain(bubbleOf(folder.run(0)));
    Render::grab(plain.get(), QSize(600, 120));
    EXPECT_TRUE(plain->plainLabel()->isVisibleTo(plain.get()));
    EXPECT_FALSE(shownIn(plain->markdown(), plain.get()));
    EXPECT_TRUE(plain->stamp()->isVisibleTo(plain.get()));
    EXPECT_EQ(plain->stamp()->text(), plain->line().time);
    // The stamp lies over the text's bottom trailing corner.
    const QRect text = plain->plainLabel()->geometry();
    // geometry() is relative to a widget's parent, so comparing the two edges makes sense while
    // stamp and label share one parent.
    EXPECT_EQ(plain->stamp()->geometry().right(), text.right());
    // The stamp reaches one pixel below the label: a label whose bottom() is 40 has a stamp whose
    // bottom() is 41.
    EXPECT_EQ(plain->stamp()->geometry().bottom(), text.bottom() + 1);

    std::unique_ptr<TheirsBubble> tabled(bubbleOf(folder.run(1)));
    Render::grab(tabled.get(), QSize(600, 260));
    EXPECT_TRUE(tabled->markdown()->isVisibleTo(tabled.get()));
    EXPECT_TRUE(tabled->stampOnOwnLine());
    // stamp() is the corner stamp, which stays hidden while the time stands on its own line. The
    // trailer goes with it: the table reply has neither, the list reply below has both.
    EXPECT_FALSE(tabled->stamp()->isVisibleTo(tabled.get()));
    EXPECT_TRUE(tabled->markdown()->trailer().isEmpty());

    std::unique_ptr<TheirsBubble> listed(bubbleOf(folder.run(2)));
    Render::grab(listed.get(), QSize(600, 260));
    EXPECT_FALSE(listed->stampOnOwnLine());
    EXPECT_FALSE(listed->markdown()->trailer().isEmpty());
    EXPECT_TRUE(listed->stamp()->isVisibleTo(listed.get()));

    std::unique_ptr<TheirsBubble> working(bubbleOf(folder.run(3)));
    Render::grab(working.get(), QSize(600, 80));
    EXPECT_TRUE(working->stepping());
    EXPECT_TRUE(working->stepLabel()->text().contains("weekend news"));
    // The earlier event is passed along with the new one, and the label must then show the later
    // query.
    folder.runs[3].events({toolUseEvent("weekend news"), toolUseEvent("monday digest")});
    working->readStep();  // the once-a-second tick
    EXPECT_TRUE(working->stepLabel()->text().contains("monday digest"));
    // One read found "weekend news" and one found "monday digest". Anything above 2 means the step
    // file is being read more often than its changes call for.
    EXPECT_EQ(working->steps().reads, 2);
    working->readStep();  // the once-a-second tick
    // Nothing was written since the last tick, so this one must not count as a read. That keeps
    // the repeated tick cheap.
    EXPECT_EQ(working->steps().reads, 2);

    std::unique_ptr<TheirsBubble> cut(bubbleOf(folder.run(4)));
    ASSERT_TRUE(cut->cutReply());
    // The answer itself is plain text, but the cut takes precedence over the label it would
    // otherwise get.
    EXPECT_FALSE(shownIn(cut->plainLabel(), cut.get()));

    std::unique_ptr<TheirsBubble> stopped(bubbleOf(folder.run(5)));
    EXPECT_TRUE(stopped->interrupted()->isVisibleTo(stopped.get()));
    EXPECT_EQ(stopped->interrupted()->text(), "Interrupted");
}

TEST(TheirsBubble, APartIsMadeWhenFirstShownAndTakesItsPlaceInTheBubble)
{
    BubbleFolder folder;
    folder.data.store();
    // Finished replies, most of a thread, hold only the part they show.
    std::unique_ptr<TheirsBubble> plain(bubbleOf(folder.run(0)));
    // Checked straight after construction, without a grab: the constructor already decides which
    // part a finished reply needs.
    EXPECT_EQ(plain->parts(), QList<QWidget*>{plain->plainLabel()});
    std::unique_ptr<TheirsBubble> markdown(bubbleOf(folder.run(2)));
    EXPECT_EQ(markdown->parts(), QList<QWidget*>{markdown->markdown()});
    // The accessors give null for a part that was not made, so code that uses them has to check
    // before dereferencing.
    EXPECT_FALSE(markdown->plainLabel());
    EXPECT_FALSE(markdown->failureTitle());
    EXPECT_FALSE(markdown->stepLabel());
    EXPECT_FALSE(markdown->interrupted());

    // Working replies that finish or die: each part is made as it comes, in the
    // column's order, and the dots no longer shown are hidden.
    const auto layoutOf = [](const TheirsBubble& b) { return b.bubble()->layout(); };
    // Must be built while run 3 is still working. Built after the status change below, it would
    // start as a finished reply and the switch from step to text would go untested.
    std::unique_ptr<TheirsBubble> done(bubbleOf(folder.run(3)));
    ASSERT_TRUE(done->stepLabel());
    // The step label sits inside a row widget, and it is that row which counts as the part and
    // takes the place in the column.
    EXPECT_EQ(done->parts(), QList<QWidget*>{done->stepLabel()->parentWidget()});
    auto later = folder.data.chatRun("chat", "20260310-091000", "Look again", "working").events({toolUseEvent("late news")});
    folder.data.store();
    std::unique_ptr<TheirsBubble> died(bubbleOf(*later.read()));
    ASSERT_TRUE(died->stepLabel());
    // The folders change first, and the bubbles follow after store() is called again below. No
    // method of the bubbles is called in between, so this covers the path from folder through
    // store to an existing bubble.
    folder.runs[3].status("done").result("All done.");
    later.status("died").events({errorEvent("Out of memory")});
    folder.data.store();

    ASSERT_TRUE(done->plainLabel());
    EXPECT_TRUE(shownIn(done->plainLabel(), done.get()));
    EXPECT_FALSE(shownIn(done->stepLabel(), done.get()));
    EXPECT_FALSE(done->stepping());
    // The step row is hidden, not removed, so it still counts beside the new text label.
    EXPECT_EQ(done->parts().size(), 2);
    EXPECT_EQ(layoutOf(*done)->indexOf(done->senderLabel()), 0);
    EXPECT_EQ(layoutOf(*done)->indexOf(done->stepLabel()->parentWidget()), 1);
    // The label is made last yet has to land between the step row at 1 and the chips at 3.
    // Appending it to the layout would put it below the chips.
    EXPECT_EQ(layoutOf(*done)->indexOf(done->plainLabel()), 2);
    EXPECT_EQ(layoutOf(*done)->indexOf(done->chips()), 3);

    ASSERT_TRUE(died->failureTitle());
    EXPECT_EQ(died->failureText()->text(), "Out of memory");
    EXPECT_FALSE(died->plainLabel());
    // A layout's indexOf() finds just the widgets it holds directly and gives -1 for nested ones.
    // The title lies two levels down, hence the two steps up to the failure view.
    EXPECT_EQ(layoutOf(*died)->indexOf(died->failureTitle()->parentWidget()->parentWidget()), 2);
    EXPECT_EQ(layoutOf(*died)->indexOf(died->chips()), 3);
    // Drawn as before: the failure ends with "Show files", the text has its stamp in the corner.
    Render::grab(died.get(), QSize(600, 160));
    EXPECT_TRUE(died->showFiles()->isVisibleTo(died.get()));
    Render::grab(done.get(), QSize(600, 120));
    EXPECT_EQ(done->stamp()->geometry().right(), done->plainLabel()->geometry().right());
}

TEST(TheirsBubble, AWidthChangeMovesTheBubbleWithoutReadingItsRunAgain)
{
    BubbleFolder folder;
    folder.data.store();
    TeamChatState& state = TeamChat::state();
    // Set before the bubble is built so that it starts from the narrow width and the change to 800
    // below is a real one.
    state.look().setThreadWidth(200);
    std::unique_ptr<TheirsBubble> bubble(bubbleOf(folder.run(0)));
    Render::grab(bubble.get(), QSize(600, 120));
    // The 600 is the width the bubble is drawn at, not the published thread width. At a thread
    // width of 200 the gap is 56, which leaves 536; at 800 the gap is 200, which leaves 392.
    EXPECT_EQ(bubble->bubble()->maximumWidth(), 600 - 56 - 8);

    // The window widened (the thread publishes its width as it resizes).
    const qint64 reads = RunFiles::reads();
    state.look().setThreadWidth(800);
    EXPECT_EQ(bubble->bubble()->maximumWidth(), 600 - 200 - 8);
    EXPECT_EQ(RunFiles::reads(), reads);
    // The maximum width changes at once, but Qt lays out again through posted events. The stamp's
    // place can be checked once those have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(bubble->stamp()->geometry().right(), bubble->plainLabel()->geometry().right());

    // A reaction is what the run's folder says: that is read again.
    state.look().bumpReactTick();
    EXPECT_GT(RunFiles::reads(), reads);
}

// The title follows the status, "died" or "error", while the text below it depends on what the
// folder holds: an error event or a stderr.txt.
TEST(TheirsBubble, FailureViewsShowTheirTextAndRevealTheRunFolder)
{
    // Has to exist before the click, so that the folder to reveal is recorded here.
    FakeWorkspace workspace;
    BubbleFolder folder;
    folder.data.store();
    std::unique_ptr<TheirsBubble> died(bubbleOf(folder.run(6)));
    Render::grab(died.get(), QSize(600, 140));
    EXPECT_EQ(died->failureTitle()->text(), "Stopped unexpectedly");
    // The spaced dash of the event text is shown as a colon.
    EXPECT_EQ(died->failureText()->text(), "Quota reached: try tomorrow");
    EXPECT_FALSE(died->errorText()->isVisibleTo(died.get()));
    QTest::mouseClick(died->showFiles(), Qt::LeftButton);
    EXPECT_EQ(workspace.revealed, QStringList{folder.runs[6].dir()});

    std::unique_ptr<TheirsBubble> failed(bubbleOf(folder.run(7)));
    Render::grab(failed.get(), QSize(600, 160));
    EXPECT_EQ(failed->failureTitle()->text(), "Something went wrong");
    EXPECT_FALSE(failed->failureText()->isVisibleTo(failed.get()));
    EXPECT_TRUE(failed->errorText()->text().startsWith("Traceback"));
}

TEST(TheirsBubble, ReactionsByStyleAndTheAvatarIndent)
{
    FakeUserAccount ann("Ann Lee");
    BubbleFolder folder;
    AgentStore& store = folder.data.store();
    TeamChatState& state = TeamChat::state();
    // Toggled once, before the bubbles are built. Each style then draws the same stored reaction,
    // because run(0) reads the folder again.
    TeamReactions::toggle("❤️", folder.run(0), false, false, store, state);
    for (const TeamReactionStyle style : {TeamReactionStyle::slack, TeamReactionStyle::discord,
                                          TeamReactionStyle::telegram, TeamReactionStyle::apple}) {
        state.look().setReactionStyle(style);
        std::unique_ptr<TheirsBubble> bubble(bubbleOf(folder.run(0), nullptr, true));
        Render::grab(bubble.get(), QSize(600, 140));
        // Slack and Discord use the pills and Apple the badge. Telegram uses neither, so both
        // checks below expect nothing there.
        const bool pills = style == TeamReactionStyle::slack || style == TeamReactionStyle::discord;
        EXPECT_EQ(bubble->pills()->isVisibleTo(bubble.get()), pills);
        EXPECT_EQ(bubble->badge()->list().isEmpty(), style != TeamReactionStyle::apple);
        EXPECT_TRUE(bubble->avatar()->isVisibleTo(bubble.get()));
        if (pills) {
            // In a group the pills start 38 pixels in, beside the avatar's column. Without an
            // avatar the indent is 0, as checked at the end.
            EXPECT_EQ(bubble->pills()->contentsMargins().left(), 38);
        }
        // The Apple style needs 16 pixels of space above the bubble when there is a reaction; the
        // other styles add none.
        EXPECT_EQ(bubble->line().topSpace(), style == TeamReactionStyle::apple ? 16 : 0);
    }
    // The loop leaves the shared state on Apple, which shows no pills, so a pill style is set
    // again before their margin is checked.
    state.look().setReactionStyle(TeamReactionStyle::slack);
    std::unique_ptr<TheirsBubble> plain(bubbleOf(folder.run(0), nullptr, false));
    Render::grab(plain.get(), QSize(600, 140));
    EXPECT_FALSE(plain->avatar()->isVisibleTo(plain.get()));
    EXPECT_EQ(plain->pills()->contentsMargins().left(), 0);
}

TEST(TheirsBubble, EveryContentDrawnLightAndDark)
{
    FakeUserAccount ann("Ann Lee");
    BubbleFolder folder;
    AgentStore& store = folder.data.store();
    for (bool dark : {false, true}) {
        // A new sheet for each pass owns the widgets added to its layout, so the parentless
        // bubbles are deleted with it and the dark pass builds its own.
        QWidget sheet;
        sheet.setPalette(Appearance::palette(dark));
        sheet.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&sheet);
        column->setSpacing(6);
        column->addWidget(new TeamLineView(TeamLine::day(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), ChatID::mirel(),
                                           store, TeamChat::state(), false));
        column->addWidget(new TeamLineView(TeamLine::divider("c2", "New conversation"), ChatID::mirel(), store,
                                           TeamChat::state(), false));
        // Even indexes are drawn as group replies with an avatar, odd ones without, so both
        // indents appear on the sheet.
        for (int i = 0; i < folder.runs.size(); ++i) column->addWidget(bubbleOf(folder.run(i), nullptr, i % 2 == 0));
        // Takes up the spare height, so the bubbles are not stretched to fill the sheet.
        column->addStretch(1);
        Render::save(Render::grab(&sheet, QSize(640, 1100), 1), dark ? "theirs-dark" : "theirs-light");
    }
}
