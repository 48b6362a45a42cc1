// The report card's core: title, preview, label and body from real run
// folders, fuel totals with members, the controls each run gets, forwarding,
// and the reply that starts a chat about the mission through the stand-in engine.
#include "reports/ReportUI.h"

#include "agents/AgentStore.h"
#include "hub/HubState.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/Event.h"
#include "support/FakeClipboard.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <QSignalSpy>
#include "platform/Defaults.h"

#include <gtest/gtest.h>

namespace {

// Wraps a literal in a filled optional, so a table cell can tell empty text from std::nullopt. The
// "## 42" row depends on that: its subject is empty text, its snippet std::nullopt.
std::optional<QString> text(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST(ReportUI, CleanSubjectAndSnippetOverTheFirstLines)
{
    // The first line with text, stripped of its marks, links and leading number, is the subject;
    // the snippet joins the first two such lines with " · ". So "## 1. Revenue\nUp 4%." gives
    // "Revenue" and "Revenue · Up 4%.", where the 4 stays because it does not open its line.
    // Removing a bare address leaves the spaces on both sides of it.
    const struct {
        const char* result;
        std::optional<QString> subject;
        std::optional<QString> snippet;
    } table[] = {
        {"## 1. Revenue\nUp 4%.", text("Revenue"), text("Revenue · Up 4%.")},
        {"2026 was a good year", text("was a good year"), text("was a good year")},
        {"See [the memo](https://x.org/m) now", text("See the memo now"), text("See the memo now")},
        {"Read https://x.org/a?b=1 today", text("Read  today"), text("Read  today")},
        {"**Bold** news", text("Bold news"), text("Bold news")},
        {"> • - * quoted", text("quoted"), text("quoted")},
        {"\n\n  \t\n  A  \n\n\tB\nC", text("A"), text("A · B")},
        {"", std::nullopt, std::nullopt},
        {"  \n\t\n", std::nullopt, std::nullopt},
        {"## 42", text(""), std::nullopt},  // the number goes, leaving nothing to preview
    };
    for (const auto& row : table) {
        const std::optional<QString> result = QString::fromUtf8(row.result);
        EXPECT_EQ(ReportUI::subject(result), row.subject) << row.result;
        EXPECT_EQ(ReportUI::snippet(result), row.snippet) << row.result;
    }
    EXPECT_EQ(ReportUI::subject(std::nullopt), std::nullopt);
    EXPECT_EQ(ReportUI::lines(text(" a \n\n\tb\t\n")), (QStringList{"a", "b"}));
}

TEST(ReportUI, CutsCountCharactersAsTheUserSeesThem)
{
    // An accented letter written as two code points counts as one character.
    const QString e = QString::fromUtf8("e\u0301");
    // The accented letter is the 140th visible character but fills QString units 140 and 141. A
    // cut at 140 units would keep the bare e and lose its accent, so the expected subject is 141
    // units long.
    const QString longLine = QString(139, 'a') + e + "tail";
    const auto subject = ReportUI::subject(longLine);
    ASSERT_TRUE(subject);
    EXPECT_EQ(*subject, QString(139, 'a') + e);  // 140 characters, no ellipsis

    // The snippet's limit covers the joined text: "First · " takes 8 characters, so 212 of the 300
    // b's fit and the whole comes to 220.
    const QString second(300, 'b');
    const auto snippet = ReportUI::snippet("First\n" + second);
    ASSERT_TRUE(snippet);
    EXPECT_EQ(*snippet, "First · " + QString(212, 'b'));
    EXPECT_EQ(ReportUI::subject("Short"), "Short");
}

TEST(ReportUI, BodyWithoutSubjectDropsOnlyLeadingBlanksAndTheSubjectLine)
{
    // The first line with text goes when, stripped like a subject, it equals the result's subject.
    // Row one loses the blanks before "# Revenue" and that line, but keeps the blank line after it
    // and the second "# Revenue". Rows two and three match although their marks and numbers
    // differ, as both sides are stripped. In row four "Revenue" comes second, so the text stays
    // whole.
    const struct {
        const char* text;
        const char* result;  // whose first line is the subject
        const char* body;
    } table[] = {
        {"\n  \n# Revenue\n\nUp.\n\n# Revenue\n", "# Revenue", "\nUp.\n\n# Revenue\n"},
        {"## 1. Revenue\nUp.", "Revenue", "Up."},
        {" \t\n**Revenue**\n  indented", "1. Revenue", "  indented"},
        {"Other first\nRevenue", "Revenue", "Other first\nRevenue"},
        {"", "Revenue", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(ReportUI::bodyWithoutSubject(QString::fromUtf8(row.text), QString::fromUtf8(row.result)),
                  QString::fromUtf8(row.body))
            << row.text;
    // A report without lines compares against the clean empty line.
    EXPECT_EQ(ReportUI::bodyWithoutSubject("\n\nBody", std::nullopt), "Body");
}

TEST(ReportUI, LabelsByMemberKindAndWatchStatus)
{
    DataFolder data;
    // A satellite's name wins over the kind, so the last row shows "scout" for a report. A check
    // takes its label from a known watch status and reads "Check" otherwise; a missing kind is
    // labelled like a pull.
    const struct {
        const char* kind;
        const char* watch;
        const char* satellite;
        const char* label;
    } table[] = {
        {"report", nullptr, nullptr, "Report"},
        {"check", "changed", nullptr, "Changed"},
        {"check", "done", nullptr, "Done"},
        {"check", "odd", nullptr, "Check"},
        {"check", nullptr, nullptr, "Check"},
        {"pull", nullptr, nullptr, "Pull"},
        {nullptr, nullptr, nullptr, "Pull"},
        {"report", nullptr, "scout", "scout"},
    };
    int n = 0;
    for (const auto& row : table) {
        // The row number, padded to two digits, ends the run id: 20260310-080000, then
        // 20260310-080001 and on. With a shared id, files of an earlier row could show up in a
        // later one.
        auto folder = data.run("mission-x", QStringLiteral("20260310-0800%1").arg(n++, 2, 10, QChar('0')));
        folder.status("done");
        if (row.kind) folder.kind(row.kind);
        if (row.watch) folder.watch(row.watch);
        if (row.satellite) folder.satellite(row.satellite);
        EXPECT_EQ(ReportUI::label(RunSnapshot::of(*folder.read())), row.label) << row.kind << row.watch;
    }
}

TEST(ReportUI, FuelTotalsCountMembersAndIgnoreAMalformedMetaFile)
{
    DataFolder data;
    // The total is the lead's 0.10 and 1000 tokens plus 0.05 and 400 from the one member with
    // usable numbers. The others fail in different ways: JSON that breaks off, a cost given as
    // text, and no figures at all.
    const RunSnapshot lead = RunSnapshot::of(*data.run("mission-x", "20260310-080000").report("report", 0.10, 1000).read());
    auto good = data.run("mission-x", "20260310-070000").report("pull", 0.05, 400);
    good.satellite("scout");
    auto broken = data.run("mission-x", "20260310-070100");
    broken.status("done").file("meta.json", "{\"total_cost_usd\": 0.3,");  // cut off
    auto textCost = data.run("mission-x", "20260310-070200");
    textCost.status("done").satellite("second").meta(QJsonObject{{"total_cost_usd", "0.7"}});
    auto none = data.run("mission-x", "20260310-070300");
    none.status("done");
    const QList<RunSnapshot> members{RunSnapshot::of(*good.read()), RunSnapshot::of(*broken.read()),
                                     RunSnapshot::of(*textCost.read()), RunSnapshot::of(*none.read())};

    const Fuel total = ReportUI::fuelTotal(lead, members);
    // 0.10 + 0.05 is not exactly 0.15 in binary floating point; EXPECT_DOUBLE_EQ allows a few
    // units in the last place.
    EXPECT_DOUBLE_EQ(total.cost, 0.15);
    EXPECT_EQ(total.tokens, 1400);
    // The flag picks tokens or dollars, with 1400 shortened to 1.4k. The ending about agents goes
    // when the member list is empty.
    EXPECT_EQ(ReportUI::totalText(lead, members, true), "1.4k tokens with its agents");
    EXPECT_EQ(ReportUI::totalText(lead, members, false), "$0.15 at API prices with its agents");
    EXPECT_EQ(ReportUI::totalText(lead, {}, false), "$0.10 at API prices");
    // Counted in N; named only when the member says who it is.
    EXPECT_EQ(ReportUI::membersTitle(members), "From 4 agents: scout, second");
    EXPECT_EQ(ReportUI::memberName(members.at(1)), "agent");
}

TEST(ReportUI, NoRatingOrRepliesOnAMembersReportOrAHeartbeat)
{
    DataFolder data;
    auto plain = data.run("mission-x", "20260310-080000").report("report");
    auto member = data.run("mission-x", "20260310-080100").report("pull");
    member.satellite("scout");
    auto beat = data.run("mission-x", "20260310-080200").report("check");
    beat.file("heartbeat", {});
    const RunSnapshot p = RunSnapshot::of(*plain.read()), m = RunSnapshot::of(*member.read()),
                      h = RunSnapshot::of(*beat.read());
    EXPECT_TRUE(ReportUI::offersRating(p));
    EXPECT_TRUE(ReportUI::offersReplies(p, true));
    EXPECT_FALSE(ReportUI::offersReplies(p, false));  // no reply action, rating still offered
    // Replies are asked for with true, so the refusal comes from the run itself and not from a
    // missing reply action.
    for (const RunSnapshot& s : {m, h}) {
        EXPECT_FALSE(ReportUI::offersRating(s));
        EXPECT_FALSE(ReportUI::offersReplies(s, true));
    }
    EXPECT_EQ(ReportUI::authorIcon("Lead"), "person.2.fill");
    EXPECT_EQ(ReportUI::authorIcon("Watcher"), "eye.fill");
    EXPECT_EQ(ReportUI::authorIcon("ann"), "person.fill");
    EXPECT_EQ(ReportUI::authorName(""), "Agent");
    EXPECT_EQ(ReportUI::workingText(QString("check")), "Checking…");
    EXPECT_EQ(ReportUI::workingText(QString("report")), "Writing the report…");
    EXPECT_EQ(ReportUI::workingText(std::nullopt), "Pulling…");
}

TEST(ReportUI, ForwardingHandsOnTheWholeReport)
{
    FakeClipboard clipboard;
    DataFolder data;
    auto folder = data.run("mission-x", "20260310-080000").report("report");
    folder.result("## 1. Revenue\n\nUp 4%.\n");
    const RunSnapshot run = RunSnapshot::of(*folder.read());
    // Copying hands over the Markdown untouched. telegramText puts the stripped subject and a
    // blank line before the same text, so the heading appears twice there.
    ReportUI::copy(run);
    EXPECT_EQ(clipboard.text(), "## 1. Revenue\n\nUp 4%.\n");
    EXPECT_EQ(ReportUI::telegramText(run), "Revenue\n\n## 1. Revenue\n\nUp 4%.\n");
    // Emptied so that the check after pasteIntoClaude cannot pass on the text copied before.
    clipboard.setText({});
    Defaults::shared().setText("pasteTarget", "clipboard");
    ReportUI::pasteIntoClaude(run);
    EXPECT_EQ(clipboard.text(), "## 1. Revenue\n\nUp 4%.\n");
    EXPECT_TRUE(TestHome::readLog().contains("copied text to the clipboard"));

    folder.remove("result.md");
    // The folder is read again because run still holds the result from before the removal. Without
    // a result, "Report" takes the subject's place and nothing follows the blank line.
    EXPECT_EQ(ReportUI::telegramText(RunSnapshot::of(*folder.read())), "Report\n\n");
}

TEST(ReportUI, QuickReplyStartsAChatAboutTheMissionAndReplyPrefillsTheMessage)
{
    EngineRoot engine;
    ChatData data;
    data.mission("mission-news", QJsonObject{{"title", "News"}, {"brief", "Follow the news"}});
    data.run("mission-news", "20260310-080000").report("report");
    AgentStore& store = data.store();
    const auto agent = store.views().agentNamed("mission-news");
    ASSERT_TRUE(agent);
    // The leading :: is needed: in a TEST body a plain Run would find testing::Test::Run, the
    // fixture's own method.
    const ::Run run = store.runs().value("mission-news").first();
    HubState hub;

    const auto toChat = [&hub](const std::optional<QString>& draft) { hub.showMissionChat(draft); };
    // An empty reply asks nothing yet; it opens the chat with the first words filled in for the
    // user to finish.
    ReportUI::replyTo(store, *agent, run, {}, toChat);
    EXPECT_TRUE(hub.missionChatOpen());
    EXPECT_EQ(hub.missionMessage(), "About your report of " + ReportUI::when(run) + ": ");
    EXPECT_TRUE(ReportUI::when(run).startsWith("Mar 10, 2026 at "));

    // Turned on here so that the check after the quick reply can show a started run turning it
    // off.
    hub.setMissionNewChat(true);
    Event started;
    std::optional<QString> runId;
    // The id is stored before the event is raised, so it is already set when wait returns.
    ReportUI::replyTo(store, *agent, run, ReportUI::quickReplies().first(), toChat, [&](const std::optional<QString>& id) {
        runId = id;
        started.raise();
    });
    ASSERT_TRUE(started.wait());
    EXPECT_TRUE(runId);
    EXPECT_TRUE(engine.waitUntilDone());
    ASSERT_FALSE(engine.callArgs().isEmpty());
    const QStringList args = engine.callArgs().last();
    ASSERT_GE(args.size(), 6);
    // The value after --context is left out of the comparison. The question is the prefilled
    // opening from above with the first quick reply added.
    EXPECT_EQ(args.mid(0, 6),
              QStringList({"run", "mission-news", "About your report of " + ReportUI::when(run) + ": Go deeper on the top item",
                           "--kind", "chat", "--context"}));
    EXPECT_FALSE(hub.missionNewChat());

    // A run id that holds no date names the run by its id.
    ::Run undated = run;
    undated.id = "odd-run";
    EXPECT_EQ(ReportUI::when(undated), "odd-run");
}

TEST(ReportUI, DetailsToggleSignals)
{
    ReportUI ui;
    QSignalSpy changed(&ui, &ReportUI::detailsChanged);
    EXPECT_FALSE(ui.details());
    // Going from false to true signals once, setting true again stays silent, and the toggle back
    // to false signals the second time.
    ui.toggleDetails();
    ui.setDetails(true);
    ui.toggleDetails();
    EXPECT_FALSE(ui.details());
    EXPECT_EQ(changed.count(), 2);
}
