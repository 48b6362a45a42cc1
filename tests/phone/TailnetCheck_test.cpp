// Whether the phone can reach this computer over the tailnet, asked of a
// stand-in `tailscale`, and the developer mode that prints the answer.
#include "phone/PhoneTalk.h"

#include "FakeTailscale.h"
#include "base/Proc.h"
#include "support/LogLines.h"

#include "support/TestPaths.h"
#include <gtest/gtest.h>

namespace {

// A FakeTailscale supplies the text that the status and serve questions get back, and
// PhoneTalk::tailnetCheck turns the two into either a host name or a problem worded for the user,
// plus one "talk link: " line in the log. The first test goes through the outcomes with the
// program present, the second covers a computer without it, and the third runs the built program
// with --talk-check to see the same answer printed. The texts here are shared because several
// cases end in the same advice.
const QString offTail = QStringLiteral("), so your phone can't reach it. Turn it on (tailscale up), then send /talk again.");
const QString serveProblem = QStringLiteral(
    "The talk page needs HTTPS on your tailnet (Safari only lets a page use the mic over HTTPS). One-time setup, in a "
    "terminal on this computer:\n\ntailscale serve --bg 8787\n\nThen send /talk again.");
const QString noName = QStringLiteral(
    "Tailscale is on, but it has no name for this computer yet (MagicDNS off?). Turn on MagicDNS and HTTPS in the Tailscale "
    "admin, then send /talk again.");

}  // namespace

TEST(TailnetCheck, EachProblemInItsOrder)
{
    FakeTailscale tailscale;
    // What matters in the serve answer is ":8787" with its colon. The case with a space in its
    // place is refused, while the bare "x:8787" in the last test is enough.
    const QByteArray forwarding = "|-- / proxy http://127.0.0.1:8787\n";
    // The checks run in a fixed order: the answer itself, the state, serve, then the name.
    // "stopped" has good forwarding and is still reported as off, and "no name, no serve" fails
    // twice but gets the serve advice.
    const struct {
        const char* name;
        // When the status isn't JSON, its first line with text is quoted to the user, so the two
        // blank lines are skipped and "more" is dropped. An empty status is quoted as "no answer".
        // A state that is missing or isn't text is shown as "?".
        QByteArray status, serve;
        // Each case sets either a host or a problem and leaves the other empty. The final dot of a
        // DNS name is removed, and a name without one is kept as it is.
        std::optional<QString> host;
        std::optional<QString> problem;
        QString log;
    } cases[] = {
        {"stopped", R"({"BackendState":"Stopped"})", forwarding, {},
         "Tailscale is off on your computer (Stopped" + offTail, "talk link: Tailscale is Stopped"},
        {"no state", R"({"Self":{"DNSName":"a.b."}})", forwarding, {}, "Tailscale is off on your computer (?" + offTail,
         "talk link: Tailscale is ?"},
        {"state not text", R"({"BackendState":1})", forwarding, {}, "Tailscale is off on your computer (?" + offTail,
         "talk link: Tailscale is ?"},
        {"silent", "", forwarding, {}, "Couldn't ask Tailscale on your computer (it said: no answer). Is tailscaled running?",
         "talk link: Tailscale status didn't answer: no answer"},
        {"not JSON", "\n\nfailed to connect to local tailscaled\nmore\n", forwarding, {},
         "Couldn't ask Tailscale on your computer (it said: failed to connect to local tailscaled). Is tailscaled running?",
         "talk link: Tailscale status didn't answer: failed to connect to local tailscaled"},
        {"serve without the colon", R"({"BackendState":"Running","Self":{"DNSName":"a.b."}})", "proxy http://127.0.0.1 8787\n",
         {}, serveProblem, "talk link: Tailscale is running, but serve doesn't send HTTPS to :8787"},
        {"no name, no serve", R"({"BackendState":"Running","Self":{}})", "", {}, serveProblem,
         "talk link: Tailscale is running, but serve doesn't send HTTPS to :8787"},
        {"empty name", R"({"BackendState":"Running","Self":{"DNSName":""}})", forwarding, {}, noName,
         "talk link: Tailscale has no name for this computer"},
        {"no self", R"({"BackendState":"Running"})", forwarding, {}, noName, "talk link: Tailscale has no name for this computer"},
        {"host with its dot", R"({"BackendState":"Running","Self":{"DNSName":"studio.tail5ca7.ts.net."}})", forwarding,
         QStringLiteral("studio.tail5ca7.ts.net"), {}, "talk link: Tailscale running, serve on :8787, host ok"},
        {"host without a dot", R"({"BackendState":"Running","Self":{"DNSName":"studio"}})", forwarding, QStringLiteral("studio"),
         {}, "talk link: Tailscale running, serve on :8787, host ok"},
    };
    for (const auto& c : cases) {
        tailscale.answer(c.status, c.serve);
        // The log keeps growing through the loop, so each case counts what was there before it and
        // expects exactly one line more.
        const qsizetype before = TestHome::logLines("talk link: ").size();
        // tailnetCheck is a coroutine; waitFor keeps the event loop turning until it finishes,
        // which its child processes need.
        const PhoneTalk::TailnetCheck check = QCoro::waitFor(PhoneTalk::tailnetCheck());
        EXPECT_EQ(check.host, c.host) << c.name;
        EXPECT_EQ(check.problem, c.problem) << c.name;
        const QStringList lines = TestHome::logLines("talk link: ");
        // Fatal on purpose: last() on an empty list isn't allowed, and this makes sure there is a
        // line to take.
        ASSERT_EQ(lines.size(), before + 1) << c.name;
        EXPECT_EQ(lines.last(), c.log) << c.name;
    }
}

TEST(TailnetCheck, WithoutTheProgramThePathIsNamed)
{
    // The test creates no FakeTailscale and depends on the lookup finding nothing. A real
    // tailscale that could be found would make the checks below meaningless, so it stops here.
    ASSERT_FALSE(PhoneTalk::tailscaleProgram().has_value());
    const PhoneTalk::TailnetCheck check = QCoro::waitFor(PhoneTalk::tailnetCheck());
    EXPECT_FALSE(check.host.has_value());
    EXPECT_EQ(check.problem, "Calls need Tailscale on this computer and your phone, so only your devices can reach it. Install it "
                             "from tailscale.com, sign in on both, then send /talk again.");
    // The full list is compared, so nothing else about the link was logged on the way.
    EXPECT_EQ(TestHome::logLines("talk link: "), QStringList{"talk link: no tailscale program on the PATH"});
}

TEST(TailnetCheck, TheDeveloperModePrintsOneLine)
{
    FakeTailscale tailscale;
    // The second case leaves serve empty, which doesn't matter because a stopped Tailscale is
    // reported before serve is considered.
    const struct {
        QByteArray status, serve;
        QString out;
    } cases[] = {
        {R"({"BackendState":"Running","Self":{"DNSName":"studio.ts.net."}})", "x:8787", "host ok\n"},
        {R"({"BackendState":"Stopped"})", "", "problem: Tailscale is off on your computer (Stopped" + offTail + "\n"},
    };
    for (const auto& c : cases) {
        tailscale.answer(c.status, c.serve);
        ProcOptions options;
        options.env.insert("QT_QPA_PLATFORM", "offscreen");
        options.timeoutMs = 60000;
        const ProcResult got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--talk-check"}, options));
        // An exit code says nothing about a process that never started, so this comes first.
        ASSERT_TRUE(got.started);
        // The code is 0 for a problem as well as for a good host, so a script has to read the
        // printed line to tell them apart.
        EXPECT_EQ(got.exitCode, 0) << got.err.toStdString();
        EXPECT_EQ(got.out, c.out);
    }
}
