#pragma once
#include "teamchat/TeamChatSummary.h"

#include <QString>

// What the three chat rows show of one summary, as data: the row of the
// messages and sections lists, the one-line slack row and the pinned tile.
struct ChatRowFace {
    enum class Preview { working, message, empty };
    enum class Indicator { none, dots, count };

    QString title;
    bool vacation = false;     // "🏖️", help "On vacation" (rows only, not tiles)
    bool doubleCheck = false;  // the user's own last line, not while working
    QString time;              // empty without a date
    Preview preview = Preview::empty;
    QString prefix;  // "You: ", "Ann: " or empty
    QString text;    // "working…", the preview, or "No messages yet"
    bool bell = false;
    QString badge;  // the unread count in full; empty when none
    bool badgeMuted = false;
    bool pin = false;  // the turned pin, only without unread replies
    bool strong = false;  // unread replies: bold title in the slack row and tile
    Indicator slack = Indicator::none;  // working before unread
    Indicator tile = Indicator::none;   // unread before working
    QString slackTip;
    QString tileTip;

    bool operator==(const ChatRowFace&) const = default;

    static ChatRowFace of(const TeamChatSummary& row);
};
