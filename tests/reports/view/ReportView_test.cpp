// The report card over real run folders: its header, the controls each run
// gets, rating through the store, forwarding, replies, the details pop-up,
// and renders of an open card with members in light and dark.
#include "reports/view/ReportView.h"

#include "agents/AgentStore.h"
#include "app/Appearance.h"
#include "app/Clock.h"
#include "reports/ReportUI.h"
#include "platform/Defaults.h"
#include "reports/view/RunLog.h"
#include "reports/view/StepList.h"
#include "support/DataFolder.h"
#include "base/Files.h"
#include "support/FakeClipboard.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeSpeechSynth.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "ui/Disclosure.h"
#include "ui/MarkdownView.h"

#include <QApplication>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds one assistant event with a single tool call. The id is what a later toolResult must
// repeat for the two to belong together.
QJsonObject toolUse(const QString& id, const QString& name, const QString& query)
{
    return QJsonObject{{"type", "assistant"},
                       {"message", QJsonObject{{"content", QJsonArray{QJsonObject{
                                                               {"type", "tool_use"}, {"id", id}, {"name", name},
                                                               {"input", QJsonObject{{"query", query}}}}}}}}};
}

// The answer to a toolUse with the same id, sent as a user event. With error set, the step counts
// as failed.
QJsonObject toolResult(const QString& id, const QString& text, bool error = false)
{
    return QJsonObject{{"type", "user"},
                       {"message", QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "tool_result"},
                                                                                  {"tool_use_id", id},
                                                                                  {"content", text},
                                                                                  {"is_error", error}}}}}}};
}

// Holds a heading, a list, bold text and a plain paragraph, so that the renders show each of them.
// The forward test also compares it character for character, final line break included.
const char* kReport =
    "## 1. Revenue is up 4% on the quarter\n"
    "\n"
    "- Cloud sales led, with **strong** renewals in Europe.\n"
    "- Hardware fell for the third month running.\n"
    "\n"
    "Next week: the board meeting on the 14th.\n";

// Finds a button by object name at any depth. It returns null when there is none, which is how the
// tests below show that a control was not made at all.
QToolButton* button(QWidget& root, const char* name) { return root.findChild<QToolButton*>(name); }

// The widget at a width and the height its layout asks for there.
QImage grabAt(QWidget& widget, int width)
{
    // Once shown and polished, the layout knows the height it needs at that width.
    // Widgets added to a shown parent appear a turn of the event loop later, so
    // measure until the height holds still.
    QLayout* layout = widget.layout();
    // Only a first guess. Each round draws at the current height, asks the layout again, and stops
    // once the answer repeats; four rounds bound the loop if it never settles.
    int h = 100;
    for (int round = 0; round < 4; ++round) {
        Render::grab(&widget, QSize(width, h));
        // Without this the layout could still answer from before the last resize.
        layout->activate();
        // Takes the largest of the height for this width, the size hint and the minimum, and at
        // least 40. A layout without height-for-width adds 0, so hints of 25 and 30 would still
        // give 40.
        const int next = std::max({layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : 0,
                                   layout->totalSizeHint().height(), layout->totalMinimumSize().height(), 40});
        if (next == h) break;
        h = next;
    }
    return Render::grab(&widget, QSize(width, h));
}

// The titles come in the order of the widget tree, and the test compares them with the list of
// quick replies in that same order.
QStringList quickTitles(QWidget& root)
{
    QStringList out;
    for (QPushButton* b : root.findChildren<QPushButton*>("quick")) out << b->text();
    return out;
}

}  // namespace

TEST(ReportView, HeaderShowsTitleLabelAndPreviewWhileCollapsed)
{
    FakeSpeechRecognizer recognizer;  // the cards read aloud through the program\'s voice
    FakeSpeechSynth synth;
    DataFolder data;
    auto folder = data.run("mission-news", "20260310-080000").report("report");
    folder.result("A first line\nB second line\nC third\n");
    // The flag says whether the card starts open. The callback receives a rating; this test gives
    // none, so it does nothing.
    ReportView card(*folder.read(), false, [](const QString&) {});
    // The title is the first line of the result, and the remaining lines are left to the preview
    // and the report.
    EXPECT_EQ(card.title(), "A first line");
    EXPECT_EQ(card.findChild<QLabel*>("label")->text(), "Report");
    auto* snippet = card.findChild<QLabel*>("snippet");
    ASSERT_TRUE(snippet);
    // Drawing once gives the card its layout. The checks then use isVisibleTo(), which asks
    // whether a part would show if the card did, so they don't depend on a window being on screen.
    grabAt(card, 600);
    EXPECT_TRUE(snippet->isVisibleTo(&card));
    EXPECT_FALSE(card.expandedPart()->isVisibleTo(&card));
    // The report's text is made when the card first opens, not for every closed card of a list.
    EXPECT_FALSE(card.findChild<MarkdownView*>("report"));
    card.setOpen(true);
    auto* report = card.findChild<MarkdownView*>("report");
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->isVisibleTo(&card));
    EXPECT_TRUE(report->text().contains("B second line"));

    // Without a result the title is the kind label and there is no preview.
    auto bare = data.run("mission-news", "20260310-090000");
    bare.status("working").kind("check");
    // Opened while still working and with no result: the title falls back to the run's kind, and
    // the preview label exists but stays hidden.
    ReportView working(*bare.read(), true, [](const QString&) {});
    EXPECT_EQ(working.title(), "Check");
    EXPECT_FALSE(working.findChild<QLabel*>("snippet")->isVisibleTo(&working));
    // Only the clock time and the opening bracket are checked; what follows in the bracket is left
    // open.
    EXPECT_TRUE(working.findChild<QLabel*>("time")->text().startsWith(Clock::time(*bare.read()->date()) + " ("));
}

TEST(ReportView, RatingWritesTheRatingFileAndFillsItsThumb)
{
    FakeSpeechRecognizer recognizer;  // the cards read aloud through the program\'s voice
    FakeSpeechSynth synth;
    ChatData data;
    data.mission("mission-news", QJsonObject{{"title", "News"}, {"brief", "Follow the news"}});
    data.run("mission-news", "20260310-080000").report("report");
    AgentStore& store = data.store();
    // A copy of the mission's only run. first() needs the list to be non-empty, which the run laid
    // above ensures.
    const ::Run run = store.runs().value("mission-news").first();
    // The card does not write the rating itself. Its thumb calls this function, and the store's
    // operations write the file. The lambda holds references, so the store and the run must be
    // declared before the card and outlive it.
    ReportView card(run, true, [&](const QString& rating) { store.operations().rate(run, rating); });

    button(card, "useful")->click();
    // The file holds the word and a line break, and both are part of what is compared.
    EXPECT_EQ(*Files::read(run.file("rating")), "useful\n");
    // The test asks for the redraw itself, and only then looks at the thumbs.
    card.refresh();
    EXPECT_TRUE(button(card, "useful")->property("filled").toBool());
    EXPECT_FALSE(button(card, "not")->property("filled").toBool());

    button(card, "not")->click();
    // The second rating replaces the first instead of being added to it, so exactly one thumb is
    // filled at a time.
    EXPECT_EQ(*Files::read(run.file("rating")), "not\n");
    card.refresh();
    EXPECT_FALSE(button(card, "useful")->property("filled").toBool());
    EXPECT_TRUE(button(card, "not")->property("filled").toBool());
}

TEST(ReportView, ControlsByRunAndReplyAction)
{
    FakeSpeechRecognizer recognizer;  // the cards read aloud through the program\'s voice
    FakeSpeechSynth synth;
    DataFolder data;
    auto plain = data.run("mission-news", "20260310-080000").report("report");
    auto member = data.run("mission-news", "20260310-080100").report("pull");
    // Two kinds of run that take no feedback: one marked as a satellite's, and below it one whose
    // folder holds a heartbeat file, even an empty one.
    member.satellite("scout");
    auto beat = data.run("mission-news", "20260310-080200").report("check");
    beat.file("heartbeat", {});
    QStringList replies;
    ReportView::Options withReply;
    // Collects what the card would send, in order of the clicks.
    withReply.reply = [&](const QString& text) { replies << text; };

    ReportView full(*plain.read(), true, [](const QString&) {}, withReply);
    EXPECT_TRUE(button(full, "useful"));
    EXPECT_TRUE(button(full, "reply"));
    EXPECT_EQ(quickTitles(full), ReportUI::quickReplies());
    for (QPushButton* b : full.findChildren<QPushButton*>("quick")) b->click();
    button(full, "reply")->click();
    // Each quick button sends its own title, while the reply button sends an empty text. The list
    // is therefore all the quick replies followed by one empty entry.
    EXPECT_EQ(replies, ReportUI::quickReplies() + QStringList{""});

    // A reply action is offered to both cards, so the missing buttons come from the run and not
    // from the options.
    for (const auto* folder : {&member, &beat}) {
        ReportView card(*folder->read(), true, [](const QString&) {}, withReply);
        EXPECT_FALSE(button(card, "useful")) << folder->id().toStdString();
        EXPECT_FALSE(button(card, "not")) << folder->id().toStdString();
        EXPECT_FALSE(button(card, "reply")) << folder->id().toStdString();
        EXPECT_TRUE(quickTitles(card).isEmpty()) << folder->id().toStdString();
    }
    // This run is titled with the word "Report" and its id, unlike the run above whose title was
    // its first result line.
    EXPECT_EQ(ReportView(*member.read(), false, [](const QString&) {}).title(), "Report 20260310-080100");
    // Default options carry no reply action: the rating stays, but the reply and forward buttons
    // are not made.
    ReportView noReply(*plain.read(), true, [](const QString&) {});
    EXPECT_TRUE(button(noReply, "useful"));
    EXPECT_FALSE(button(noReply, "reply"));
    EXPECT_FALSE(button(noReply, "forward"));
}

TEST(ReportView, ForwardCopiesTheWholeReportAndKeepsTelegramDisabled)
{
    FakeSpeechRecognizer recognizer;  // the cards read aloud through the program\'s voice
    FakeSpeechSynth synth;
    FakeClipboard clipboard;
    DataFolder data;
    auto folder = data.run("mission-news", "20260310-080000").report("report");
    folder.result(kReport);
    ReportView::Options options;
    // Never called here. It is given because the card without a reply action in the test above had
    // no forward button.
    options.reply = [](const QString&) {};
    ReportView card(*folder.read(), true, [](const QString&) {}, options);
    QToolButton* forward = button(card, "forward");
    // Checks both pointers, since the next line reads the menu.
    ASSERT_TRUE(forward && forward->menu());
    const QList<QAction*> items = forward->menu()->actions();
    // Stops the test on any other count, so the at() calls below stay in range.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0)->text(), "Paste into Claude");
    EXPECT_EQ(items.at(1)->text(), "Send to my phone (Telegram)");
    EXPECT_FALSE(items.at(1)->isEnabled());
    EXPECT_EQ(items.at(2)->text(), "Copy");
    // Triggers the action directly, without opening the menu.
    items.at(2)->trigger();
    // What is copied is the report's source, with its heading marks, asterisks and last line
    // break, and it reaches the clipboard in a single write.
    EXPECT_EQ(clipboard.text(), QString::fromUtf8(kReport));
    EXPECT_EQ(clipboard.writes, 1);
}

TEST(ReportView, DetailsPopUpFollowsItsButtonNotTheCard)
{
    FakeSpeechRecognizer recognizer;  // the cards read aloud through the program\'s voice
    FakeSpeechSynth synth;
    FakeWorkspace workspace;
    DataFolder data;
    // The second argument is the cost in dollars and the third the output in tokens, as the fuel
    // test below shows with 0.5 and 100.
    auto lead = data.run("mission-news", "20260310-080000").report("report", 0.10, 1000);
    auto scout = data.run("mission-news", "20260310-070000").report("pull", 0.05, 500);
    scout.satellite("scout");
    ReportView::Options options;
    options.members = {*scout.read()};
    options.author = "Lead";
    options.mission = "News";
    ReportView card(*lead.read(), false, [](const QString&) {}, options);
    card.show();
    button(card, "toYou")->click();
    ASSERT_TRUE(card.details());
    EXPECT_TRUE(card.ui().details());
    // Opening and closing the card must leave the pop-up alone, since only its own button or
    // setDetails() decides about it.
    card.setOpen(true);
    card.setOpen(false);
    EXPECT_TRUE(card.ui().details());
    auto* total = card.details()->findChild<QLabel*>("total");
    ASSERT_TRUE(total);
    // The expected text comes from the same function, fed with the card's run and its one member.
    // The check is thus about which runs are counted, and the next line about the ending.
    EXPECT_EQ(total->text(), ReportUI::totalText(card.shown(), {RunSnapshot::of(*scout.read())}, Fuel::inTokens()));
    EXPECT_TRUE(total->text().endsWith(" with its agents"));
    card.ui().setDetails(false);
    // The pop-up is removed by a deferred delete, which normally waits for the event loop. Sending
    // those events now makes it gone before the last check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(card.details());
}

TEST(ReportView, RendersAnOpenCardWithMembersLightAndDark)
{
    FakeSpeechRecognizer recognizer;  // the cards read aloud through the program\'s voice
    FakeSpeechSynth synth;
    FakeClipboard clipboard;
    DataFolder data;
    auto lead = data.run("mission-news", "20260310-080000").report("report", 0.12, 15400);
    lead.result(kReport).file("model", "claude-sonnet-4\n").rating("useful");
    // Four events make two steps: t1 succeeds and t2 ends in an error, so the list shows both
    // outcomes.
    lead.events({toolUse("t1", "WebSearch", "quarterly revenue"), toolResult("t1", "12 results"),
                 toolUse("t2", "Read", "notes.md"), toolResult("t2", "no such file", true)});
    // The cost and the tokens repeat the figures given to report() above, so the card and its log
    // agree.
    lead.meta(QJsonObject{{"total_cost_usd", 0.12}, {"num_turns", 3}, {"duration_ms", 12345},
                          {"usage", QJsonObject{{"output_tokens", 15400}}}});
    auto scout = data.run("mission-news", "20260310-070000").report("pull", 0.04, 6200);
    scout.satellite("scout").result("Scout found three items:\n\n- cloud\n- hardware\n- board\n");
    auto second = data.run("mission-news", "20260310-070100").report("pull", 0.02, 3100);
    second.satellite("second");
    ReportView::Options options;
    options.members = {*scout.read(), *second.read()};
    options.author = "Lead";
    options.mission = "News";
    options.reply = [](const QString&) {};
    ReportView card(*lead.read(), true, [](const QString&) {}, options);
    // An open card still has its inner sections folded; these three are unfolded so that the
    // picture includes their contents.
    card.steps()->disclosure()->setExpanded(true);
    card.log()->disclosure()->setExpanded(true);
    card.findChild<Disclosure*>("members")->setExpanded(true);
    // Calls and results are paired by id, so the title counts two steps and not four events.
    EXPECT_EQ(card.steps()->title(), "2 steps");

    const QImage light = grabAt(card, 720);
    EXPECT_FALSE(light.isNull());
    Render::save(light, "ReportView-open");
    // The palette belongs to the whole program. It is kept here and put back after the dark
    // picture, or later tests would draw in dark colours.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    Render::save(grabAt(card, 720), "ReportView-open-dark");
    QApplication::setPalette(before);

    // The same run and options once more, closed, for comparison with the open pictures.
    ReportView collapsed(*lead.read(), false, [](const QString&) {}, options);
    Render::save(grabAt(collapsed, 720), "ReportView-collapsed");
}

TEST(ReportView, FuelTextsFollowTheUnitTheUserPicks)
{
    FakeSpeechRecognizer recognizer;
    FakeSpeechSynth synth;
    // Shared settings outlive a test, so a unit left by another one is cleared before the card is
    // built. With none set, fuel is counted in tokens.
    Defaults::shared().remove("fuel.unit");
    DataFolder data;
    auto folder = data.run("mission-news", "20260310-080000").report("report", 0.5, 100);
    ReportView card(*folder.read(), true, [](const QString&) {});
    EXPECT_EQ(card.findChild<QLabel*>("fuel")->text(), "fuel 100 tokens");
    // No refresh() follows: the card has to notice the changed setting by itself. The label is
    // looked up anew each time, so the check holds even if the card rebuilds it.
    Defaults::shared().setText("fuel.unit", "api");
    EXPECT_EQ(card.findChild<QLabel*>("fuel")->text(), "fuel $0.50 at API prices");
    EXPECT_TRUE(card.log()->findChild<QLabel*>("summary")->text().endsWith("fuel $0.50 at API prices"));
    // Removing the setting is part of the test as well: the text must return to tokens without a
    // restart.
    Defaults::shared().remove("fuel.unit");
    EXPECT_EQ(card.findChild<QLabel*>("fuel")->text(), "fuel 100 tokens");
}
