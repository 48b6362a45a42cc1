/*
 * Compares the whole text SourcesLabel::of makes from a mission's sources, so order, separators
 * and quotes all count. Reddit comes before HN and track before mine; with nothing to name, the
 * text is "the web".
 */
#include "agents/SourcesLabel.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(SourcesLabel, NamesEachKindOfSourceInOrder)
{
    // Unset and empty differ for hn: an empty string still gives HN with empty quotes. A false
    // mine or an empty track list adds nothing.
    const auto sources = [](QStringList reddit, std::optional<QString> hn, QStringList web, std::optional<bool> mine,
                            std::optional<QStringList> track) {
        Mission::Sources s;
        s.reddit = reddit;
        s.hn = hn;
        s.web = web;
        s.mine = mine;
        s.track = track;
        return s;
    };
    const struct {
        Mission::Sources sources;
        const char* label;
    } cases[] = {
        {Mission::Sources(), "the web"},
        {sources({}, std::nullopt, {}, false, std::nullopt), "the web"},
        {sources({}, std::nullopt, {}, std::nullopt, QStringList()), "the web"},
        {sources({"ClaudeAI"}, QStringLiteral("AI agents"), {}, std::nullopt, std::nullopt), "r/ClaudeAI, HN “AI agents”"},
        {sources({}, QStringLiteral(""), {}, std::nullopt, std::nullopt), "HN “”"},
        {sources({}, std::nullopt, {"https://www.example.com/news?x=1", "http://", "claude code changelog"}, std::nullopt,
                 std::nullopt),
         "www.example.com, http://, web “claude code changelog”"},
        {sources({"a", "b"}, std::nullopt, {}, true, QStringList{"9400"}), "r/a, r/b, USPS 9400, calendar + mail"},
        {sources({}, std::nullopt, {}, true, std::nullopt), "calendar + mail"},
    };
    // The labels are UTF-8 bytes with curly quotes, so they are decoded before the compare.
    for (const auto& c : cases) EXPECT_EQ(SourcesLabel::of(c.sources), QString::fromUtf8(c.label));
}
