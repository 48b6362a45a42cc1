// What the user's bubble shows, from real run folders: quote and text, the
// stamp and its hidden run, the camera chip or the picture, reactions by style.
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "teamchat/thread/BubbleParts.h"
#include "teamchat/ChatData.h"
#include "teamchat/thread/MineLine.h"
#include "teamchat/TeamChat.h"
#include "teamchat/thread/TeamReactions.h"

#include <gtest/gtest.h>

namespace {

// Turns user messages stored as run folders into the values their bubble shows, and checks each
// value. One test calls the BubbleParts helpers with fixed input. The other writes folders through
// ChatData, looks each Run up by id in the store and hands it to MineLine::make together with the
// shared chat state. Both tests set the clock style first, because the expected stamps are in
// 24-hour form.
Run runOf(AgentStore& store, const QString& id)
{
    for (const Run& run : store.runs().value("chat"))
        if (run.id == id) return run;
    // ADD_FAILURE marks the test failed but does not leave the function, so the caller carries on
    // with an empty Run and its later checks may fail too.
    ADD_FAILURE() << "no run " << id.toStdString();
    return {};
}

}  // namespace

TEST(BubbleParts, StampGapSwipeAndDots)
{
    Defaults::shared().setText("clock.style", "24");
    const QDateTime at(QDate(2026, 3, 10), QTime(9, 5));
    EXPECT_EQ(BubbleParts::stamp(at, true), QStringLiteral("09:05  ✓✓"));
    EXPECT_EQ(BubbleParts::stamp(at, false), QStringLiteral("09:05"));
    // Without a time the two separating spaces stay in front of the ticks.
    EXPECT_EQ(BubbleParts::stamp(std::nullopt, true), QStringLiteral("  ✓✓"));
    // The hidden run puts three no-break spaces in front and swaps each ordinary space for a
    // no-break one, so the two spaces before the ticks come back as two.
    EXPECT_EQ(BubbleParts::hiddenRun("09:05  ✓✓"), QStringLiteral("\u00A0\u00A0\u00A009:05\u00A0\u00A0✓✓"));
    EXPECT_EQ(BubbleParts::hiddenRun(""), QStringLiteral("\u00A0\u00A0\u00A0"));

    // The gap is a quarter of the width but at least 56: 800 gives 200 and 240 gives 60, while 200
    // would give 50 and is raised to 56.
    const struct { double width, gap; } gaps[] = {{800, 200}, {224, 56}, {200, 56}, {0, 56}, {240, 60}};
    for (const auto& g : gaps) EXPECT_DOUBLE_EQ(BubbleParts::farGap(g.width), g.gap) << g.width;

    // Opacity is the swipe divided by 50 and held between 0 and 1, so 25 gives 0.5, 120 stays at 1
    // and a swipe the other way stays at 0.
    const struct { double swipe, opacity; } swipes[] = {{0, 0}, {-10, 0}, {25, 0.5}, {50, 1}, {120, 1}};
    for (const auto& s : swipes) EXPECT_DOUBLE_EQ(BubbleParts::swipeOpacity(s.swipe), s.opacity) << s.swipe;

    for (double t = 0; t < 3; t += 0.07)
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(BubbleParts::dotOpacity(t, i), 0.35);
            EXPECT_LE(BubbleParts::dotOpacity(t, i), 1.0);
        }
    EXPECT_NE(BubbleParts::dotOpacity(0.4, 0), BubbleParts::dotOpacity(0.4, 2));  // a wave, not a blink
}

TEST(MineLine, ReadsItsRunFolder)
{
    Defaults::shared().setText("clock.style", "24");
    ChatData data;
    data.agent("chat");
    // A quote needs the header line, lines starting with "> " and a blank line before the message.
    // The quoted lines are joined with a space.
    data.chatRun("chat", "20260310-090000", "Replying to Lead:\n> It was quiet\n> all weekend\n\nWhy quiet?").file("input.png", "x");
    // The header is followed by no "> " line, so the whole message must stay as text and no quote
    // is split off.
    data.chatRun("chat", "20260310-091000", "Replying to Lead:\nnot a quote", "working", "telegram");
    data.chatRun("chat", "20260310-092000", "Look", "done", "phone").file("camera", "screen\n").file("input.png", "x");
    data.chatRun("chat", "20260310-093000", "Look", "died").file("camera", "");
    // These two bytes are not valid UTF-8, and the id is not a timestamp: the chip must still
    // appear as "Video" and the time must be empty.
    data.chatRun("chat", "badid", "Look", "interrupted").file("camera", QByteArray("\xff\xfe"));
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    const ChatID mirel = ChatID::mirel();

    const MineLine quoted = MineLine::make(runOf(store, "20260310-090000"), std::nullopt, mirel, store, state);
    EXPECT_EQ(quoted.quoteHeader, "Replying to Lead");
    EXPECT_EQ(quoted.quoteText, "It was quiet all weekend");
    EXPECT_EQ(quoted.text, "Why quiet?");
    EXPECT_EQ(quoted.picture, runOf(store, "20260310-090000").dir() + "/input.png");
    EXPECT_EQ(quoted.camera, std::nullopt);
    EXPECT_EQ(quoted.time, "09:00");
    EXPECT_EQ(quoted.stamp, QStringLiteral("09:00  ✓✓"));
    EXPECT_TRUE(quoted.done);
    EXPECT_EQ(quoted.caption, std::nullopt);

    const MineLine plain = MineLine::make(runOf(store, "20260310-091000"), "in Telegram", mirel, store, state);
    EXPECT_EQ(plain.quoteHeader, std::nullopt);
    EXPECT_EQ(plain.text, "Replying to Lead:\nnot a quote");
    EXPECT_FALSE(plain.done);
    EXPECT_EQ(plain.caption, "Sent in Telegram");

    // The chip wins over the picture: "Screen" for a shared screen, "Video" otherwise.
    const struct { QString id; QString label; QString symbol; bool picture; } chips[] = {
        {"20260310-092000", "Screen", "rectangle.on.rectangle", true},
        {"20260310-093000", "Video", "video.fill", false},
        {"badid", "Video", "video.fill", false},
    };
    for (const auto& c : chips) {
        const MineLine line = MineLine::make(runOf(store, c.id), std::nullopt, mirel, store, state);
        // ASSERT leaves the test here when the chip is missing, since the next lines dereference
        // the optional.
        ASSERT_TRUE(line.camera) << c.id.toStdString();
        EXPECT_EQ(line.camera->label(), c.label);
        EXPECT_EQ(line.camera->symbol(), c.symbol);
        EXPECT_EQ(line.picture, std::nullopt);
        // A run that died or was interrupted also counts as done here; among these folders only
        // the working one does not.
        EXPECT_TRUE(line.done);
    }
    EXPECT_EQ(MineLine::make(runOf(store, "20260310-092000"), std::nullopt, mirel, store, state).camera->help(),
              "The agent saw a screenshot with this. Click to see it.");
    EXPECT_EQ(MineLine::make(runOf(store, "badid"), std::nullopt, mirel, store, state).time, "");

    // Reactions on the question, and the apple style's room above only while there are some.
    state.look().setReactionStyle(TeamReactionStyle::apple);
    // The leading :: is needed because a TEST body is a member of a class derived from
    // testing::Test, whose own private Run() would hide the type.
    const ::Run run = runOf(store, "20260310-090000");
    EXPECT_EQ(MineLine::make(run, std::nullopt, mirel, store, state).topSpace(), 0);
    TeamReactions::toggle(QStringLiteral("👍"), run, true, false, store, state);
    const MineLine reacted = MineLine::make(run, std::nullopt, mirel, store, state);
    EXPECT_EQ(reacted.reactions, QStringList{"👍"});
    EXPECT_EQ(reacted.topSpace(), 16);
    state.look().setReactionStyle(TeamReactionStyle::slack);
    EXPECT_EQ(MineLine::make(run, std::nullopt, mirel, store, state).topSpace(), 0);
}
