// The picker's groups split into single emoji, tabs and the shared recent list.
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/thread/EmojiPickerModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(EmojiPickerModel, GroupsSplitIntoTheirCounts)
{
    const int counts[] = {102, 73, 31, 75, 65, 54, 59, 92, 76};
    const QStringList names{"Smileys", "People", "Hearts", "Nature", "Food", "Activity", "Travel", "Objects", "Symbols"};
    ASSERT_EQ(EmojiPickerModel::groups().size(), 9);
    Defaults defaults(TestHome::path() + "/settings.json");
    EmojiPickerModel model(defaults);
    for (int i = 0; i < 9; ++i) {
        model.setGroup(i);
        EXPECT_EQ(model.items().size(), counts[i]) << names[i].toStdString();
        EXPECT_EQ(model.caption(), names[i]);
    }
    // Joined emoji stay whole: a person at a computer and a heart on fire.
    model.setGroup(1);
    EXPECT_TRUE(model.items().contains(QStringLiteral("\U0001F9D1\u200D\U0001F4BB")));
    model.setGroup(2);
    EXPECT_EQ(model.items().at(19), QStringLiteral("\u2764\uFE0F\u200D\U0001F525"));
    EXPECT_EQ(model.items().at(20), QStringLiteral("\u2764\uFE0F\u200D\U0001FA79"));
}

TEST(EmojiPickerModel, PicksGoFirstInTheSharedRecentList)
{
    Defaults defaults(TestHome::path() + "/settings.json");
    EmojiPickerModel model(defaults);
    EmojiPickerModel other(defaults);
    EXPECT_EQ(model.group(), 0);  // a new picker opens on Smileys
    EXPECT_EQ(model.caption(), "Smileys");
    model.setGroup(EmojiPickerModel::recentTab);
    other.setGroup(EmojiPickerModel::recentTab);
    EXPECT_EQ(model.caption(), "Recent");
    const QString byDefault = QStringLiteral("😂❤️👍🙏😊🔥🎉✅");
    EXPECT_EQ(model.recent(), byDefault);
    EXPECT_EQ(model.items().size(), 8);

    QSignalSpy shown(&other, &EmojiPickerModel::itemsChanged);
    model.pick(QStringLiteral("🔥"));
    EXPECT_EQ(defaults.get(EmojiPickerModel::recentKey()), QStringLiteral("🔥😂❤️👍🙏😊🎉✅"));
    EXPECT_EQ(other.items().first(), QStringLiteral("🔥"));  // another host sees it at once
    EXPECT_EQ(shown.count(), 1);
    model.pick(QStringLiteral("🍕"));
    EXPECT_EQ(model.items().size(), 9);
    EXPECT_EQ(model.items().first(), QStringLiteral("🍕"));
    model.pick(QStringLiteral("❤️‍🔥"));
    EXPECT_EQ(model.items().first(), QStringLiteral("\u2764\uFE0F\u200D\U0001F525"));
    EXPECT_EQ(model.items().size(), 10);

    // At most 27: a new pick drops the oldest.
    QString full;
    model.setGroup(0);
    const QStringList faces = model.items();
    for (int i = 0; i < 27; ++i) full += faces[i];
    defaults.set(EmojiPickerModel::recentKey(), full);
    model.setGroup(EmojiPickerModel::recentTab);
    model.pick(QStringLiteral("🍕"));
    EXPECT_EQ(model.items().size(), 27);
    EXPECT_EQ(model.items().first(), QStringLiteral("🍕"));
    EXPECT_EQ(model.items().last(), faces[25]);

    // An empty list shows nothing; the first pick makes it that one emoji.
    defaults.set(EmojiPickerModel::recentKey(), QString());
    EXPECT_TRUE(model.items().isEmpty());
    model.pick(QStringLiteral("✅"));
    EXPECT_EQ(model.recent(), QStringLiteral("✅"));
}
