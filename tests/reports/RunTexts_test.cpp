// The run views' texts from real run folders: reply blocks by status, the
// captions under questions and replies, step titles, and the log's summary.
#include "reports/RunTexts.h"

#include "agents/ModelChoices.h"
#include "support/DataFolder.h"

#include <gtest/gtest.h>

namespace {

// Reads the folder anew on each call, so a test can rewrite its files and take a second snapshot.
// The read is dereferenced unchecked: the folder must hold a readable run.
RunSnapshot snap(const DataFolder::RunFolder& folder) { return RunSnapshot::of(*folder.read()); }

}  // namespace

TEST(RunTexts, SummaryFromMetaInTokensAndDollars)
{
    DataFolder data;
    auto folder = data.run("mission-x", "20260310-080000");
    // 12345 ms shows as 12.3 s, 1000 input and 500 output tokens add up to 1.5k, and 0.1234 rounds
    // to $0.12. Exit code 0 is not mentioned; the 2 set further down is.
    folder.status("done").meta(QJsonObject{{"num_turns", 3}, {"duration_ms", 12345}, {"exit_code", 0},
                                           {"total_cost_usd", 0.1234},
                                           {"usage", QJsonObject{{"input_tokens", 1000}, {"output_tokens", 500}}}});
    EXPECT_EQ(RunTexts::summary(snap(folder), true), "default model · done · 3 turns · 12.3 s · fuel 1.5k tokens");
    EXPECT_EQ(RunTexts::summary(snap(folder), false), "default model · done · 3 turns · 12.3 s · fuel $0.12 at API prices");

    folder.meta(QJsonObject{{"num_turns", 3}, {"duration_ms", 12345}, {"exit_code", 2},
                            {"usage", QJsonObject{{"output_tokens", 1500}}}});
    EXPECT_EQ(RunTexts::summary(snap(folder), true), "default model · done · 3 turns · 12.3 s · exit 2 · fuel 1.5k tokens");

    // Values that are not whole numbers are left out; a model shows by its label.
    folder.meta(QJsonObject{{"num_turns", "3"}, {"duration_ms", 1.5}, {"exit_code", true}}).file("model", "sonnet\n");
    // The turns, the time and the exit code all drop out, and as this meta has no cost the fuel
    // reads $0.00 instead of vanishing.
    EXPECT_EQ(RunTexts::summary(snap(folder), false),
              ModelChoices::label(QString("sonnet")) + " · done · fuel $0.00 at API prices");

    // A missing or malformed meta.json leaves the model, the status and the fuel.
    auto bare = data.run("mission-x", "20260310-090000");
    // This is valid JSON but an array, not an object, so it yields no values, just like a missing
    // file.
    bare.status("died").file("meta.json", "[1, 2]");
    EXPECT_EQ(RunTexts::summary(snap(bare), true), "default model · died · fuel 0 tokens");
}

TEST(RunTexts, ReplyBlockByStatus)
{
    DataFolder data;
    // The status decides first, and the result matters for "done" alone: there it separates Result
    // from Nothing. An unknown status counts as failed even when an answer exists, as the "odd"
    // row shows.
    const struct {
        const char* status;
        bool result;
        RunTexts::Reply reply;
    } table[] = {
        {"done", true, RunTexts::Reply::Result},       {"done", false, RunTexts::Reply::Nothing},
        {"working", false, RunTexts::Reply::Working},  {"interrupted", false, RunTexts::Reply::Interrupted},
        {"died", false, RunTexts::Reply::Failed},      {"odd", true, RunTexts::Reply::Failed},
    };
    int n = 0;
    for (const auto& row : table) {
        auto folder = data.run("chat", QStringLiteral("20260310-0800%1").arg(n++, 2, 10, QChar('0')));
        folder.status(row.status);
        if (row.result) folder.result("Answer");
        EXPECT_EQ(RunTexts::replyOf(snap(folder)), row.reply) << row.status;
        // Of these statuses just "working" ticks.
        EXPECT_EQ(RunTexts::ticks(snap(folder)), QString(row.status) == "working") << row.status;
    }
    EXPECT_EQ(RunTexts::failureTitle("died"), "Stopped unexpectedly");
    EXPECT_EQ(RunTexts::failureTitle("odd"), "Something went wrong");
}

TEST(RunTexts, CaptionsAndStepTitles)
{
    DataFolder data;
    auto spoken = data.run("chat", "20260310-080000");
    // The files end in a newline, which must not reach the captions.
    spoken.status("done").file("heard", "what is on today\n").file("mode", "talk\n");
    spoken.file("model", "claude-sonnet-4\n").meta(QJsonObject{{"duration_ms", 12340}});
    EXPECT_EQ(RunTexts::questionCaption(snap(spoken)), "what is on today · talk mode");
    // The model loses its "claude-" prefix and 12340 ms becomes 12.3 s.
    EXPECT_EQ(RunTexts::modelCaption(snap(spoken)), "sonnet-4 · 12.3 s");

    auto typed = data.run("chat", "20260310-090000");
    typed.status("done").meta(QJsonObject{{"duration_ms", 12340}});
    EXPECT_EQ(RunTexts::questionCaption(snap(typed)), std::nullopt);
    EXPECT_EQ(RunTexts::modelCaption(snap(typed)), std::nullopt);  // no model, no caption

    // The singular is for exactly 1; zero takes the plural.
    EXPECT_EQ(RunTexts::stepsTitle(1), "1 step");
    EXPECT_EQ(RunTexts::stepsTitle(3), "3 steps");
    EXPECT_EQ(RunTexts::stepsTitle(0), "0 steps");
}
