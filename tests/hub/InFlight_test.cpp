// A team batch in flight over real run folders: who is still at work, the
// lead's line, each member's line and clock.
#include "agents/Run.h"
#include "hub/InFlight.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using RunRecord = ::Run;

namespace {

// Local time, because the elapsed texts below only come out when a run id's digits are read in the
// same zone: id 20260309-080000 is exactly this moment.
const QDateTime start(QDate(2026, 3, 9), QTime(8, 0), Qt::LocalTime);

// Builds one assistant event holding a single tool call. The query is what ends up in the step's
// line, so a newline inside it gives a step text of several lines.
QJsonObject step(const QString& text)
{
    return {{"type", "assistant"},
            {"message", QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "tool_use"}, {"name", "WebSearch"},
                                                                         {"input", QJsonObject{{"query", text}}}}}}}}};
}

// Reads every folder at the moment of the call, so a folder changed later needs a new batch. Each
// folder must read as a run, since the results are dereferenced unchecked. The team is always the
// same three names, whatever pulls are given, hence "of 3" in the expected texts.
InFlight batch(const QList<DataFolder::RunFolder>& pulls, const std::optional<DataFolder::RunFolder>& report = std::nullopt)
{
    InFlight f;
    for (const auto& p : pulls) f.pulls << *p.read();
    if (report) f.report = *report->read();
    f.team = {"alpha", "beta", "gamma"};
    return f;
}

}  // namespace

TEST(InFlight, LeadLine)
{
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}});
    auto r = [&](const QString& id) { return data.run("mission-x", id); };

    // Without any pull the whole team still counts as waiting, and a missing run is no reason to
    // stop the spinner.
    const InFlight nothing = batch({});
    EXPECT_EQ(nothing.leadText(), "waiting for alpha, beta, gamma · 0 of 3 done");
    EXPECT_TRUE(nothing.spinning());

    const auto beta = r("20260309-080001").kind("pull").status("done").satellite("beta");
    const auto alpha = r("20260309-080002").kind("pull").status("working").satellite("alpha");
    // alpha is still working and gamma has no run at all; both are waited for. Only beta's run is
    // over, so 1 of 3.
    EXPECT_EQ(batch({alpha, beta}).leadText(), "waiting for alpha, gamma · 1 of 3 done");

    const auto gamma = r("20260309-080003").kind("pull").status("died").satellite("gamma");
    // The name ends in a newline to show that it is trimmed before it is matched with the team.
    const auto alphaDone = r("20260309-080004").kind("pull").status("done").satellite("alpha\n");
    // A run that died is over just like one that is done, so done, done and died leave nobody to
    // wait for. With no report run either, the spinner stops.
    const InFlight finished = batch({alphaDone, beta, gamma});
    EXPECT_EQ(finished.leadText(), "the agents are done; the report didn't start");
    EXPECT_FALSE(finished.spinning());

    auto lead = r("20260309-080500").kind("pull").status("working");
    // The lead has no events yet, so nothing follows "writing the report".
    EXPECT_EQ(batch({alphaDone, beta, gamma}, lead).leadText(), "writing the report");
    // Adds the step to the same run folder; the batch is then built again because the one above
    // read the folder before the step was there.
    lead.events({step("first\nsecond")});
    const InFlight writing = batch({alphaDone, beta, gamma}, lead);
    // "writing the report" is 18 characters and " · " another 3, so 21 covers the fixed part up to
    // the step's text.
    EXPECT_EQ(writing.leadText().left(21), "writing the report · ");
    EXPECT_FALSE(writing.leadText().contains("first"));
    EXPECT_TRUE(writing.leadText().endsWith("second"));
    EXPECT_TRUE(writing.spinning());
}

TEST(InFlight, MemberRunsMatchTheTrimmedNameExactly)
{
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}});
    const auto newer = data.run("mission-x", "20260309-080002").kind("pull").status("working").satellite("alpha");
    const auto older = data.run("mission-x", "20260309-080001").kind("pull").status("done").satellite("alpha");
    const auto other = data.run("mission-x", "20260309-080000").kind("pull").status("done").satellite("Beta");
    // Newest first. For alpha the run at the front is taken, so an older finished run doesn't hide
    // that alpha is working again.
    const InFlight f = batch({newer, older, other});
    EXPECT_EQ(f.memberRun("alpha")->id, "20260309-080002");
    EXPECT_FALSE(f.memberRun("beta"));  // case matters
    // beta stays at work because the finished run belongs to "Beta", gamma because it has no run.
    EXPECT_EQ(f.atWork(), (QStringList{"alpha", "beta", "gamma"}));
}

TEST(InFlight, MemberLines)
{
    // The time is 08:01:15, so a run whose id says 08:00:00 shows 1:15 and one from 08:00:10 shows
    // 1:05.
    FakeClock clock(start.addSecs(75));
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}});
    // An empty batch is enough, as the run, the time and the unit are passed to member() with each
    // case.
    const InFlight f;
    struct Case {
        QString what;
        // A function rather than a run, so each folder is written and read only when the loop
        // reaches its row.
        std::function<std::optional<RunRecord>()> run;
        bool tokens;
        // Done lines count the events and then give the fuel: one event and 2345 tokens make "1
        // step · 2.3k tokens", while 10 tokens are written out. Two runs with status "died" differ
        // only by a file named "stopped", which is enough to turn "failed" into "stopped".
        QString detail;
        InFlight::Mark mark;
        // Empty unless the run is working and its id holds a start time; "manual" holds none.
        QString clock;
    } table[] = {
        {"no run", [] { return std::nullopt; }, true, "starting…", InFlight::Mark::none, ""},
        {"working without steps", [&] { return data.run("mission-x", "20260309-080000").kind("pull").status("working").read(); },
         true, "starting…", InFlight::Mark::working, "1:15"},
        {"working with steps", [&] { return data.run("mission-x", "20260309-080010").kind("pull").status("working").events({step("a\nb")}).read(); },
         true, "b", InFlight::Mark::working, "1:05"},  // the last line of "Searched: a\nb",
        {"done in tokens", [&] { return data.run("mission-x", "20260309-070000").report("pull", 0, 2345).events({step("x")}).read(); },
         true, "done · 1 step · 2.3k tokens", InFlight::Mark::done, ""},
        {"done in dollars without a cost", [&] { return data.run("mission-x", "20260309-070001").kind("pull").status("done").events({step("x")}).read(); },
         false, "done · 1 step · $0.00 at API prices", InFlight::Mark::done, ""},
        {"done, no steps", [&] { return data.run("mission-x", "20260309-070002").report("pull", 0, 10).read(); },
         true, "done · 0 steps · 10 tokens", InFlight::Mark::done, ""},
        {"stopped", [&] { return data.run("mission-x", "20260309-070003").kind("pull").status("died").file("stopped", "").read(); },
         true, "stopped", InFlight::Mark::failed, ""},
        {"failed", [&] { return data.run("mission-x", "20260309-070004").kind("pull").status("died").read(); },
         true, "failed", InFlight::Mark::failed, ""},
        {"working, no start in its id", [&] { return data.run("mission-x", "manual").kind("pull").status("working").read(); },
         true, "starting…", InFlight::Mark::working, ""},
    };
    for (const Case& c : table) {
        const InFlight::Member m = f.member("alpha", c.run(), clock.now(), c.tokens);
        EXPECT_EQ(m.detail, c.detail) << c.what.toStdString();
        EXPECT_EQ(m.mark, c.mark) << c.what.toStdString();
        EXPECT_EQ(m.clock, c.clock) << c.what.toStdString();
    }
}

TEST(InFlight, FirstLineAndElapsed)
{
    EXPECT_EQ(InFlight::firstLine("one"), "one");
    // Despite the name, the result is what follows the last newline, so a text ending in a newline
    // gives an empty string.
    EXPECT_EQ(InFlight::firstLine("one\ntwo\nthree"), "three");
    EXPECT_EQ(InFlight::firstLine("one\n"), "");
    EXPECT_EQ(InFlight::elapsed(start, start.addSecs(75)), "1:15");
    // Minutes are not carried into hours: 3600 seconds are 60:00.
    EXPECT_EQ(InFlight::elapsed(start, start.addSecs(3600)), "60:00");
    // A start later than now counts as no time elapsed instead of going negative.
    EXPECT_EQ(InFlight::elapsed(start, start.addSecs(-5)), "0:00");
}
