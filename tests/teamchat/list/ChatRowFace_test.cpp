// What the chat rows, the slack rows and the pinned tiles show of a summary.
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "teamchat/list/ChatRowFace.h"

#include <gtest/gtest.h>

using Indicator = ChatRowFace::Indicator;
using Preview = ChatRowFace::Preview;

namespace {

TeamChatSummary summary(const QString& title = "News")
{
    TeamChatSummary s;
    s.id = ChatID::mission("mission-news");
    s.title = title;
    return s;
}

}  // namespace

TEST(ChatRowFace, PreviewPrefixesMarksAndBadges)
{
    auto empty = summary();
    auto working = summary();
    working.working = true;
    working.fromYou = true;
    working.preview = "Pull the news";
    working.unread = 2;
    auto mine = summary();
    mine.fromYou = true;
    mine.preview = "Thanks";
    auto member = summary();
    member.from = "Scout";
    member.preview = "Found three";
    auto assistant = summary("Mirel");
    assistant.preview = "Sure.";
    auto muted = summary();
    muted.muted = true;
    muted.unread = 3;
    muted.preview = "x";
    auto pinned = summary();
    pinned.pinned = true;
    auto pinnedUnread = pinned;
    pinnedUnread.unread = 250;
    auto away = summary();
    away.paused = true;

    struct Case {
        const char* name;
        TeamChatSummary row;
        Preview preview;
        QString prefix, text;
        bool check, bell;
        QString badge;
        bool pin;
        Indicator slack, tile;
        QString slackTip;
    };
    const QList<Case> cases{
        {"no messages", empty, Preview::empty, "", "No messages yet", false, false, "", false, Indicator::none,
         Indicator::none, "News"},
        {"working", working, Preview::working, "", "working…", false, false, "2", false, Indicator::dots,
         Indicator::count, "News: Pull the news"},
        {"mine", mine, Preview::message, "You: ", "Thanks", true, false, "", false, Indicator::none, Indicator::none,
         "News: Thanks"},
        {"a member", member, Preview::message, "Scout: ", "Found three", false, false, "", false, Indicator::none,
         Indicator::none, "News: Found three"},
        {"the assistant", assistant, Preview::message, "", "Sure.", false, false, "", false, Indicator::none,
         Indicator::none, "Mirel: Sure."},
        {"muted", muted, Preview::message, "", "x", false, true, "3", false, Indicator::count, Indicator::count, "News: x"},
        {"pinned", pinned, Preview::empty, "", "No messages yet", false, false, "", true, Indicator::none,
         Indicator::none, "News"},
        {"pinned with 250 unread", pinnedUnread, Preview::empty, "", "No messages yet", false, false, "250", false,
         Indicator::count, Indicator::count, "News"},
    };
    for (const Case& c : cases) {
        const ChatRowFace f = ChatRowFace::of(c.row);
        EXPECT_EQ(f.preview, c.preview) << c.name;
        EXPECT_EQ(f.prefix, c.prefix) << c.name;
        EXPECT_EQ(f.text, c.text) << c.name;
        EXPECT_EQ(f.doubleCheck, c.check) << c.name;
        EXPECT_EQ(f.bell, c.bell) << c.name;
        EXPECT_EQ(f.badge, c.badge) << c.name;
        EXPECT_EQ(f.badgeMuted, c.row.muted) << c.name;
        EXPECT_EQ(f.pin, c.pin) << c.name;
        EXPECT_EQ(f.strong, !c.badge.isEmpty()) << c.name;
        EXPECT_EQ(f.slack, c.slack) << c.name;
        EXPECT_EQ(f.tile, c.tile) << c.name;
        EXPECT_EQ(f.slackTip, c.slackTip) << c.name;
        EXPECT_EQ(f.tileTip, c.row.title) << c.name;
        EXPECT_EQ(f.time, "") << c.name;
    }
    EXPECT_TRUE(ChatRowFace::of(away).vacation);
    EXPECT_FALSE(ChatRowFace::of(empty).vacation);
}

TEST(ChatRowFace, TimeOfDayWeekdayOrDayAndMonth)
{
    Defaults::shared().setText("clock.style", "24");
    const QDateTime now(QDate(2026, 3, 12), QTime(15, 0));
    FakeClock clock(now);
    auto row = summary();
    struct Case {
        QDateTime date;
        QString want;
    };
    const QList<Case> cases{
        {QDateTime(QDate(2026, 3, 12), QTime(9, 5)), "09:05"},
        {now.addDays(-3), "Mon"},
        {now.addDays(-10), "Mar 2"},
    };
    for (const Case& c : cases) {
        row.date = c.date;
        EXPECT_EQ(ChatRowFace::of(row).time, c.want) << c.date.toString().toStdString();
    }
}
