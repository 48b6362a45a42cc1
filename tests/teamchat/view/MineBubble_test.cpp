// The user's bubble on real run folders, offscreen: the far-side gap, the
// stamp in the text's corner, the chip and the picture opening input.png,
// reactions in each style, the menu of a user's message, cached pictures.
#include "app/Appearance.h"
#include "platform/Defaults.h"
#include "support/FakeUserAccount.h"
#include "support/FakeWorkspace.h"
#include "support/Pictures.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/QtWarnings.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/view/BubbleLabel.h"
#include "teamchat/view/InlineReactions.h"
#include "teamchat/view/MineBubble.h"
#include "teamchat/view/PictureCache.h"
#include "teamchat/view/PillReactions.h"
#include "teamchat/view/RightClickMenu.h"
#include "teamchat/view/TapbackBadge.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

::Run storedRun(AgentStore& store, const QString& id)
{
    // The run comes back as a copy, so the caller may keep it after the list that value() returned
    // is gone. An agent that is not in the map gives an empty list and ends in the failure below.
    for (const ::Run& run : store.runs().value("chat"))
        if (run.id == id) return run;
    // ADD_FAILURE marks the test as failed but lets it go on, since a fatal ASSERT cannot be used
    // in a function that returns a value. The caller then works with an empty Run.
    ADD_FAILURE() << "no run " << id.toStdString();
    return {};
}

// Three runs for three kinds of bubble: a quoted reply with a picture, a message with a camera
// chip, and one still at work with no picture. Declare it before the bubbles, so that it is
// destroyed after them.
struct FolderMineBubble {
    ChatData data;
    FolderMineBubble()
    {
        // The stamp's text is compared below, so the clock style has to be fixed: run 090000 must
        // read 09:00.
        Defaults::shared().setText("clock.style", "24");
        data.agent("chat");
        // The 4:3 shape matters to the size check of the picture: scaled to 200 high, 400 becomes
        // 400 * 200 / 300 = 266.
        data.chatRun("chat", "20260310-090000", "Replying to Lead:\n> TL;DR: It was a quiet weekend\n\nWhy so quiet?")
            .file("input.png", pngBytes(400, 300, QColor(40, 160, 90)));
        // The camera file is what makes this bubble show a chip. It has an input.png as well, so
        // the test can tell that the chip takes the picture's place.
        data.chatRun("chat", "20260310-091000", "Here is my screen", "done", "phone")
            .file("camera", "screen\n")
            .file("input.png", pngBytes(10, 10, Qt::red));
        data.chatRun("chat", "20260310-092000", "Still thinking about it", "working", "telegram");
    }
};

}  // namespace

TEST(MineBubble, KeepsTheGapAndPutsTheStampInTheTextsCorner)
{
    FolderMineBubble folder;
    AgentStore& store = folder.data.store();
    TeamChatState& state = TeamChat::state();
    // The bubble takes its gap from this shared width, so it is set before the bubble is made. The
    // width 640 below expects 160, a quarter; a quarter of 200 would be only 50, yet 56 is
    // expected here.
    state.look().setThreadWidth(200);
    // A message without a picture makes no warning.
    EXPECT_EQ(qtWarningsDuring([&] { MineBubble(storedRun(store, "20260310-092000"), "in Telegram", ChatID::mirel(), store, state); }),
              QStringList());
    MineBubble narrow(storedRun(store, "20260310-092000"), "in Telegram", ChatID::mirel(), store, state);
    // Nothing else shows the bubble, and isVisible() and the geometry below mean something only
    // once it has been shown and laid out, so the grab comes first.
    Render::grab(&narrow, QSize(200, 160));
    EXPECT_EQ(narrow.gap(), 56);
    // pos() would be relative to the direct parent; mapTo() gives the place in the whole row,
    // where the gap is measured.
    EXPECT_LE(narrow.bubble()->mapTo(&narrow, QPoint(0, 0)).x(), 200);
    EXPECT_GE(narrow.bubble()->mapTo(&narrow, QPoint(0, 0)).x(), 56);
    EXPECT_EQ(narrow.caption()->text(), "Sent in Telegram");
    EXPECT_TRUE(narrow.caption()->isVisible());
    EXPECT_FALSE(narrow.line().done);

    state.look().setThreadWidth(640);
    MineBubble wide(storedRun(store, "20260310-090000"), std::nullopt, ChatID::mirel(), store, state);
    Render::grab(&wide, QSize(640, 320));
    EXPECT_EQ(wide.gap(), 160);
    EXPECT_GE(wide.bubble()->mapTo(&wide, QPoint(0, 0)).x(), 160);
    EXPECT_FALSE(wide.caption()->isVisible());
    // The label's text ends in the invisible copy of the stamp, in whose room the stamp lies.
    EXPECT_TRUE(wide.textLabel()->text().contains(QStringLiteral("\u00A0\u00A0\u00A009:00\u00A0\u00A0✓✓")));
    // Both rectangles are in their parent's coordinates, so they can be compared only while the
    // label and the stamp share a parent.
    const QRect text = wide.textLabel()->geometry();
    const QRect stamp = wide.stamp()->geometry();
    // QRect::right() is left + width - 1, so one pixel of play is allowed. Downwards the stamp may
    // end level with the text or up to two pixels below it.
    EXPECT_LE(stamp.right(), text.right() + 1);
    EXPECT_GE(stamp.bottom(), text.bottom());
    EXPECT_LE(stamp.bottom(), text.bottom() + 2);
}

TEST(MineBubble, TheChipAndThePictureOpenTheSentPicture)
{
    FolderMineBubble folder;
    AgentStore& store = folder.data.store();
    TeamChatState& state = TeamChat::state();
    FakeWorkspace workspace;
    const ::Run screen = storedRun(store, "20260310-091000");
    MineBubble chip(screen, "on a call", ChatID::mirel(), store, state);
    Render::grab(&chip, QSize(500, 120));
    EXPECT_TRUE(chip.cameraChip()->isVisible());
    // The run does have an input.png, but with a camera chip the picture stays hidden and only the
    // chip stands for it.
    EXPECT_FALSE(chip.picture()->isVisible());
    EXPECT_EQ(chip.cameraChip()->text(), "Screen");
    EXPECT_EQ(chip.cameraChip()->toolTip(), "The agent saw a screenshot with this. Click to see it.");
    QTest::mouseClick(chip.cameraChip(), Qt::LeftButton);
    // The whole list is compared, so a click that opened the picture twice would fail too.
    EXPECT_EQ(workspace.opened, QStringList{screen.dir() + "/input.png"});
    // The folder is read again when a reaction changes, not on every change of the state.
    ASSERT_TRUE(QFile::remove(screen.dir() + "/camera"));
    // The camera file is already gone here. A bubble that read the folder on this change would
    // lose its chip, so the flag still being true shows that it did not.
    state.look().setSwipe(30);
    EXPECT_TRUE(chip.line().camera);
    state.look().bumpReactTick();
    EXPECT_FALSE(chip.line().camera);
    // isVisibleTo() asks whether the chip would show if the bubble did, so the answer does not
    // hang on the bubble's own window.
    EXPECT_FALSE(chip.cameraChip()->isVisibleTo(&chip));
    EXPECT_EQ(chip.line().picture, screen.dir() + "/input.png");

    const ::Run quoted = storedRun(store, "20260310-090000");
    // The count is static and other bubbles may have raised it already, so only the growth from
    // here is checked.
    const int before = PictureCache::decodes();
    MineBubble picture(quoted, std::nullopt, ChatID::mirel(), store, state);
    Render::grab(&picture, QSize(500, 360));
    EXPECT_FALSE(picture.cameraChip());  // made only for a message with a camera chip
    ASSERT_TRUE(picture.picture()->isVisible());
    EXPECT_EQ(picture.picture()->size(), QSize(266, 200));
    EXPECT_EQ(picture.picture()->toolTip(), "Open the picture");
    QTest::mouseClick(picture.picture(), Qt::LeftButton);
    EXPECT_EQ(workspace.opened.last(), quoted.dir() + "/input.png");
    // Redraws after a reaction use the decoded picture.
    TeamReactions::toggle(QStringLiteral("👍"), quoted, true, false, store, state);
    Render::grab(&picture, QSize(500, 360));
    // One decode is allowed for the first drawing and none for the redraw. No growth passes too,
    // as the picture may be in the cache already.
    EXPECT_LE(PictureCache::decodes(), before + 1);
}

TEST(MineBubble, ReactionsTakeTheirStylesPlaceAndTheMenuIsTheUsersOwn)
{
    FolderMineBubble folder;
    AgentStore& store = folder.data.store();
    TeamChatState& state = TeamChat::state();
    FakeUserAccount ann("Ann Lee");
    state.look().setThreadWidth(600);
    const ::Run run = storedRun(store, "20260310-090000");
    MineBubble bubble(run, std::nullopt, ChatID::mirel(), store, state);
    Render::grab(&bubble, QSize(600, 360));
    EXPECT_FALSE(bubble.pills()->isVisibleTo(&bubble));  // no reactions, no row
    EXPECT_FALSE(bubble.badge()->isVisibleTo(&bubble));

    // The first toggle puts the reaction on; the same call further down takes it off again.
    TeamReactions::toggle(QStringLiteral("😂"), run, true, false, store, state);
    // Apple has to stay last: the checks of the badge's place after the loop need that style still
    // set.
    for (TeamReactionStyle style : {TeamReactionStyle::slack, TeamReactionStyle::discord, TeamReactionStyle::telegram,
                                    TeamReactionStyle::apple}) {
        state.look().setReactionStyle(style);
        Render::grab(&bubble, QSize(600, 380));
        const bool pills = style == TeamReactionStyle::slack || style == TeamReactionStyle::discord;
        EXPECT_EQ(bubble.pills()->isVisibleTo(&bubble), pills);
        EXPECT_EQ(bubble.chips()->isVisibleTo(&bubble), style == TeamReactionStyle::telegram);
        EXPECT_EQ(bubble.badge()->isVisibleTo(&bubble), style == TeamReactionStyle::apple);
    }
    // The badge over the top leading corner, and 16 points more room above.
    const QPoint corner = bubble.bubble()->mapTo(&bubble, QPoint(0, 0));
    // With the bubble's corner at (300, 20), say, the badge stands at (284, 0). Its pos() is in
    // the coordinates of its own parent, so the sum fits only while that parent shares the row's
    // origin.
    EXPECT_EQ(bubble.badge()->pos(), corner + QPoint(-16, -20));
    EXPECT_GE(corner.y(), 16);
    // Taking the only reaction off removes the badge and the room.
    TeamReactions::toggle(QStringLiteral("😂"), run, true, false, store, state);
    Render::grab(&bubble, QSize(600, 380));
    EXPECT_FALSE(bubble.badge()->isVisibleTo(&bubble));
    EXPECT_LT(bubble.bubble()->mapTo(&bubble, QPoint(0, 0)).y(), 16);
    // The look belongs to the shared state, so the style set by the loop would otherwise stay at
    // apple.
    state.look().setReactionStyle(TeamReactionStyle::slack);

    // A right click on the bubble: the menu of the user's own message.
    QTest::mouseClick(bubble.textLabel(), Qt::RightButton);
    ASSERT_TRUE(bubble.menu()->menu());
    QStringList titles;
    // Titles are looked up one by one, not compared as a list, so other entries and separators,
    // whose text is empty, do no harm.
    for (QAction* a : bubble.menu()->menu()->actions()) titles << a->text();
    EXPECT_TRUE(titles.contains("Reply…"));
    EXPECT_FALSE(titles.contains("Read Aloud"));
    // An open popup takes the mouse input of the whole application, so it must not outlive the
    // test.
    bubble.menu()->menu()->close();
}
