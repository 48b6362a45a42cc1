// The queued bubble, the asked line and the cut reply on real widgets, and one
// sheet of the user's bubbles in every reaction style beside them, light and dark.
#include "app/Appearance.h"
#include "platform/Defaults.h"
#include "support/FakeUserAccount.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/view/AskedLine.h"
#include "teamchat/view/BubbleLabel.h"
#include "teamchat/view/CutReply.h"
#include "teamchat/view/DoubleCheck.h"
#include "teamchat/view/MineBubble.h"
#include "teamchat/view/QueuedBubble.h"
#include "teamchat/view/RightClickMenu.h"
#include "teamchat/view/TypingLabel.h"
#include "ui/LinkButton.h"
#include "ui/MarkdownView.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Checks the two static rules on bare strings first, then a widget built on them, so a wrong rule
// shows up apart from a wrong view.
TEST(ThreadLines, CutReplyTrimsAndOffersTheRestPastEightCharacters)
{
    // Punctuation and spaces are dropped from the end alone and three dots are added: "Well. Yes!"
    // keeps its inner full stop. Text made up of nothing but punctuation still gives the dots,
    // while empty text stays empty.
    const struct { QString heard, shown; } trims[] = {
        {"So the plan is, ", "So the plan is..."},
        {"Well. Yes!", "Well. Yes..."},
        {".,;:!? ", "..."},
        {"", ""},
    };
    for (const auto& t : trims) EXPECT_EQ(CutReply::heardText(t.heard), t.shown) << t.heard.toStdString();

    const QString heard(40, QLatin1Char('h'));
    // The whole answer is trimmed before it is measured. Here 48 characters remain against 40
    // heard, and a difference of 8 is not enough. Counting the spaces and line breaks would give
    // 52 and wrongly offer the rest.
    EXPECT_FALSE(CutReply::showsRest(heard, "  " + QString(48, QLatin1Char('r')) + "\n\n"));
    // With 49 against 40 the difference is 9, the first length at which the button appears.
    EXPECT_TRUE(CutReply::showsRest(heard, QString(49, QLatin1Char('r'))));
    EXPECT_FALSE(CutReply::showsRest("", ""));

    CutReply cut(heard, "# Plan\n\n" + QString(60, QLatin1Char('r')), "09:05");
    // isVisible() is true only for a widget whose parents are shown too, so the reply has to be
    // shown before these checks. The silent reply below is not shown and is asked with
    // isVisibleTo().
    cut.show();
    ASSERT_TRUE(cut.restButton()->isVisible());
    EXPECT_EQ(cut.restButton()->text(), "Show the rest");
    EXPECT_FALSE(cut.restView()->isVisible());
    QTest::mouseClick(cut.restButton(), Qt::LeftButton);
    EXPECT_EQ(cut.restButton()->text(), "Hide the rest");
    EXPECT_TRUE(cut.restView()->isVisible());
    EXPECT_EQ(cut.restView()->maximumWidth(), 640);

    // With nothing heard, a notice in italics takes the place of the text, and the empty answer
    // leaves no rest to offer.
    CutReply silent("", "", "09:05");
    EXPECT_EQ(silent.heardLabel()->text(), "Cut off before answering");
    EXPECT_TRUE(silent.heardLabel()->font().italic());
    EXPECT_FALSE(silent.restButton()->isVisibleTo(&silent));
}

TEST(ThreadLines, AskedLineListsEveryExchangeAndOpens)
{
    const QList<Run::Asked> asked{{"Ann", "Any news?", "None today."}, {"Bo", "Budget?", "Fine."}, {"Ann", "Sure?", "Yes."}};
    // Names are listed once per exchange and in order, so Ann appears twice; they are not merged
    // by person.
    EXPECT_EQ(AskedLine::title(asked), "Asked Ann, Bo, Ann");
    AskedLine line(asked);
    line.show();
    EXPECT_EQ(line.button()->text(), "Asked Ann, Bo, Ann");
    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(line.blocks().size(), 3);
    EXPECT_FALSE(line.blocks()[0]->isVisible());
    QTest::mouseClick(line.button(), Qt::LeftButton);
    EXPECT_TRUE(line.open().on());
    EXPECT_TRUE(line.blocks()[2]->isVisible());
    QStringList texts;
    // Labels are found in the order they were added to the block, so the question has to be
    // created before the answer.
    for (QLabel* label : line.blocks()[1]->findChildren<QLabel*>()) texts << label->text();
    EXPECT_EQ(texts, (QStringList{"To Bo: Budget?", "Fine."}));

    AskedLine none({});
    EXPECT_FALSE(none.isVisibleTo(nullptr));
}

// A bubble carries the text and position it was built with, while the queue itself lives in the
// state. The test follows what the menu does once the two no longer agree.
TEST(ThreadLines, QueuedBubblesMenuEditsAndDropsOnAQueueOfTwo)
{
    TeamChatState& state = TeamChat::state();
    const ChatID chat = ChatID::mirel();
    state.queue().setQueued(chat, {{"first", std::nullopt}, {"second", std::nullopt}});
    // Text already in the draft makes both outcomes of Edit visible: left alone when the position
    // is stale, replaced when it is right.
    state.setDraft(chat, "typing");
    QueuedBubble first("first", "Mirel", 0, chat, state);
    QueuedBubble second("second", "Mirel", 1, chat, state);
    first.show();
    EXPECT_EQ(first.caption()->text(), "Sends when Mirel is done");

    QTest::mouseClick(first.textLabel(), Qt::RightButton);
    ASSERT_TRUE(first.menu()->menu());
    QStringList titles;
    for (QAction* a : first.menu()->menu()->actions()) titles << a->text();
    // The order matters beyond the look of the menu: the steps below pick the entries by index, 0
    // for Edit and 1 for Don't Send.
    EXPECT_EQ(titles, (QStringList{"Edit", "Don't Send"}));
    first.menu()->menu()->actions()[1]->trigger();  // Don't Send: the second moves up
    EXPECT_EQ(state.queue().queued().value(chat), (QList<TeamQueued>{{"second", std::nullopt}}));

    // The second bubble still says position 1, past the shortened queue: nothing happens.
    second.show();
    QTest::mouseClick(second.textLabel(), Qt::RightButton, Qt::NoModifier);
    ASSERT_TRUE(second.menu()->menu());
    second.menu()->menu()->actions()[0]->trigger();
    EXPECT_EQ(state.draft(chat), "typing");
    // Redrawn at its new position, Edit brings it back in place of the typed text.
    QueuedBubble moved("second", "Mirel", 0, chat, state);
    moved.show();
    // A left click with Control held must open the same menu as the right click used above.
    QTest::mouseClick(moved.textLabel(), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(moved.menu()->menu());
    moved.menu()->menu()->actions()[0]->trigger();
    EXPECT_EQ(state.draft(chat), "second");
    // Taking out the last queued message removes the chat's entry altogether, rather than leaving
    // an empty list under its key.
    EXPECT_FALSE(state.queue().queued().contains(chat));
}

namespace {

// Makes a picture in memory, so the test needs no image file. The hue runs from left to right: at
// a width of 480, x = 240 gives 150 and x = 479 gives 299. It stays below 300, inside the range
// that fromHsv() accepts.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor::fromHsv((x * 300 / w) % 360, 160, 220));
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it. It must
    // be open for writing before the image is saved to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Needs its settings and run folders in place before the store is asked for its runs. After that
// both passes draw from the same list of runs.
TEST(ThreadLines, TheSheetInLightAndDark)
{
    Defaults::shared().setText("clock.style", "24");
    Defaults::shared().setInteger("mirel.look", 7);  // past the last look: drawn as the last
    FakeUserAccount ann("Ann Lee");
    ChatData data;
    data.agent("chat");
    // Puts a quoted message, a line of its own text with a mention, an attached picture and two
    // reactions into one bubble, to show how they stack.
    data.chatRun("chat", "20260310-090000", "Replying to Lead:\n> TL;DR: It was a quiet weekend, and the only new signal is CTO jobs being merged with security.\n\nWhy so quiet? @Mirel can you check")
        .file("input.png", png(480, 300))
        .file("reaction-question", "\U0001F602\n\U0001F44D\n");
    data.chatRun("chat", "20260310-091000", "Here is my screen, what do you see?", "done", "phone")
        .file("camera", "camera\n")
        .file("reaction-question", "\u2764\uFE0F\n");
    data.chatRun("chat", "20260310-092000", "A short one that fills its line exactly to the end of it",
                 "working", "telegram")
        .file("reaction-question", "\U0001F525\n");
    data.chatRun("chat", "20260310-093000", "And one more").file("reaction-question", "\u2753\n\u2764\uFE0F\n");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    state.look().setThreadWidth(560);
    const QList<::Run> runs = store.runs().value("chat");
    // Gives an empty run when the id is not found. A mistyped id therefore draws an empty bubble
    // instead of failing the test.
    const auto runOf = [&](const char* id) {
        for (const ::Run& r : runs)
            if (r.id == id) return r;
        return ::Run{};
    };
    const TeamReactionStyle styles[] = {TeamReactionStyle::slack, TeamReactionStyle::discord, TeamReactionStyle::telegram,
                                        TeamReactionStyle::apple};
    // Paired by index with the styles above. Index 2 is the run that came in through Telegram, so
    // it gets both the Telegram style and the "in Telegram" note.
    const char* ids[] = {"20260310-090000", "20260310-091000", "20260310-092000", "20260310-093000"};

    for (bool dark : {false, true}) {
        QWidget sheet;
        sheet.setPalette(Appearance::palette(dark));
        sheet.setAutoFillBackground(true);
        auto* columns = new QHBoxLayout(&sheet);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        // One state per style, so each bubble keeps the style it is drawn in.
        std::vector<std::unique_ptr<TeamChatState>> states;
        for (int i = 0; i < 4; ++i) {
            // Held by pointer, so the state a bubble was given keeps its address when the vector
            // grows.
            states.push_back(std::make_unique<TeamChatState>());
            // A fresh state knows nothing of the width set on the shared one, so it is set again
            // here.
            states.back()->look().setThreadWidth(560);
            states.back()->look().setReactionStyle(styles[i]);
            auto* caption = new QLabel(TeamReactionStyles::text(styles[i]));
            left->addWidget(caption);
            auto* bubble = new MineBubble(runOf(ids[i]), i == 2 ? std::optional<QString>("in Telegram") : std::nullopt,
                                          ChatID::mirel(), store, *states.back());
            left->addWidget(bubble);
        }
        left->addStretch();

        auto* avatars = new QHBoxLayout;
        // Covers a picture of one person, an initial, and groups of two and of five, to show how
        // the group avatar copes with more members.
        for (const TeamAvatar& a : {TeamAvatar::mirel(), TeamAvatar::initial("L", QColor(52, 199, 89)),
                                    TeamAvatar::group({TeamAvatar::mirel(), TeamAvatar::initial("A", Qt::red)}),
                                    TeamAvatar::group({TeamAvatar::mirel(), TeamAvatar::initial("A", Qt::red),
                                                       TeamAvatar::initial("B", Qt::blue), TeamAvatar::emoji("🦊"),
                                                       TeamAvatar::initial("E", Qt::gray)})})
            avatars->addWidget(new TeamAvatarView(a, 40));
        avatars->addStretch();
        right->addLayout(avatars);
        auto* typing = new TypingLabel("Mirel is typing");
        right->addWidget(typing);
        auto* checks = new QHBoxLayout;
        checks->addWidget(new DoubleCheck(true));
        checks->addWidget(new DoubleCheck(false));
        checks->addStretch();
        right->addLayout(checks);
        right->addWidget(new QueuedBubble("and what did r/ClaudeAI say today?", "Mirel", 0, ChatID::mirel(), state));
        auto* asked = new AskedLine({{"Ann", "Any news from the weekend?", "None, it was quiet."}, {"Bo", "Budget?", "Fine."}});
        // Opened through its state rather than by a click, so that the exchanges are part of the
        // picture. The cut reply below is opened the same way.
        asked->open().setOn(true);
        right->addWidget(asked);
        // The heard text ends in a comma and a space, which become three dots. The whole answer
        // goes on well past it, so there is a rest to show.
        auto* cut = new CutReply("So the short answer is that the weekend was quiet, ",
                                 "So the short answer is that the weekend was quiet, and **two** things happened:\n\n- CTO jobs merged with security\n- nothing else",
                                 "09:12");
        cut->open().setOn(true);
        right->addWidget(cut);
        right->addStretch();
        // Two equal columns in 1160 pixels, less the margins, come close to the thread width of
        // 560 set in the states.
        const QImage image = Render::grab(&sheet, QSize(1160, 900), 1);
        Render::save(image, dark ? "thread-lines-dark" : "thread-lines-light");
    }
}
