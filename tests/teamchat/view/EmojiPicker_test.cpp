// The emoji picker offscreen: tabs and caption, picks going to the host and to
// the front of the recent list, joined emoji as one cell, cells drawn only as
// they scroll into view.
#include "app/Appearance.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/view/EmojiPicker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void clickCell(EmojiPicker& picker, int index)
{
    picker.scroller()->ensureVisible(EmojiPicker::cellRect(index).center().x(), EmojiPicker::cellRect(index).center().y());
    QTest::mouseClick(picker.grid(), Qt::LeftButton, {}, EmojiPicker::cellRect(index).center());
}

}  // namespace

TEST(EmojiPicker, TabsPicksAndTheRecentList)
{
    Defaults& defaults = Defaults::shared();
    QStringList inserted;
    EmojiPicker picker(defaults, [&](const QString& emoji) { inserted << emoji; });
    Render::grab(&picker, QSize(340, 330));
    EXPECT_EQ(picker.model().group(), 0);
    EXPECT_EQ(picker.caption()->text(), "Smileys");
    EXPECT_EQ(picker.tab(-1)->toolTip(), "Recent");
    EXPECT_EQ(picker.tab(8)->toolTip(), "Symbols");

    QTest::mouseClick(picker.tab(2), Qt::LeftButton);
    EXPECT_EQ(picker.caption()->text(), "Hearts");
    clickCell(picker, 19);  // the heart on fire, one cell
    EXPECT_EQ(inserted, QStringList{QStringLiteral("\u2764\uFE0F\u200D\U0001F525")});

    QTest::mouseClick(picker.tab(-1), Qt::LeftButton);
    EXPECT_EQ(picker.caption()->text(), "Recent");
    EXPECT_EQ(picker.items().size(), 9);
    EXPECT_EQ(picker.items().first(), QStringLiteral("\u2764\uFE0F\u200D\U0001F525"));
    // A pick in the Recent tab moves that emoji to the first cell at once.
    const QString fire = picker.items().at(6);
    EXPECT_EQ(fire, QStringLiteral("🔥"));
    clickCell(picker, 6);
    EXPECT_EQ(inserted.last(), fire);
    EXPECT_EQ(picker.items().first(), fire);
    EXPECT_EQ(defaults.get(EmojiPickerModel::recentKey()), QStringLiteral("🔥❤️‍🔥😂❤️👍🙏😊🎉✅"));
    // The picker stays open: it is the host's to close.
    EXPECT_TRUE(picker.isVisible());

    // A new picker starts on Smileys again.
    EmojiPicker again(defaults, {});
    EXPECT_EQ(again.caption()->text(), "Smileys");
}

TEST(EmojiPicker, CellsAreMadeAsTheyScrollIntoView)
{
    EmojiPicker picker(Defaults::shared(), {});
    picker.model().setGroup(7);  // Objects: 92 emoji, 11 rows
    Render::grab(&picker, QSize(340, 330));
    const QSet<int> first = picker.drawnCells();
    EXPECT_TRUE(first.contains(0));
    EXPECT_FALSE(first.contains(91));
    EXPECT_LT(first.size(), 92);
    picker.scroller()->verticalScrollBar()->setValue(picker.scroller()->verticalScrollBar()->maximum());
    Render::grab(&picker, QSize(340, 330));
    EXPECT_TRUE(picker.drawnCells().contains(91));
}

TEST(EmojiPicker, DrawnInLightAndDark)
{
    for (bool dark : {false, true}) {
        QWidget host;
        host.setPalette(Appearance::palette(dark));
        host.setAutoFillBackground(true);
        auto* picker = new EmojiPicker(Defaults::shared(), {}, &host);
        picker->model().setGroup(dark ? 1 : 0);
        Render::save(Render::grab(&host, QSize(340, 330), 2), dark ? "emoji-picker-dark" : "emoji-picker-light");
    }
}
