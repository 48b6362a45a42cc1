/*
 * Turns one chat summary into the texts and flags its row shows, so the choice among working,
 * unread and muted is made once for all three row styles.
 */
#include "teamchat/list/ChatRowFace.h"

#include "teamchat/list/Summaries.h"

ChatRowFace ChatRowFace::of(const TeamChatSummary& row)
{
    ChatRowFace f;
    f.title = row.title;
    f.vacation = row.paused;
    f.doubleCheck = row.fromYou && !row.working;
    if (row.date) f.time = Summaries::listTime(*row.date);
    if (row.working) {
        f.preview = Preview::working;
        f.text = QStringLiteral("working…");
    } else if (!row.preview.isEmpty()) {
        f.preview = Preview::message;
        if (row.fromYou) f.prefix = QStringLiteral("You: ");
        else if (row.from) f.prefix = *row.from + QStringLiteral(": ");
        f.text = row.preview;
    } else {
        f.text = QStringLiteral("No messages yet");
    }
    f.bell = row.muted;
    if (row.unread >= 1) f.badge = QString::number(row.unread);
    f.badgeMuted = row.muted;
    // The pin gives way to the unread badge, so the two are never set together.
    f.pin = row.unread < 1 && row.pinned;
    f.strong = row.unread >= 1;
    // The two styles rank differently: a working chat with 3 unread replies gets dots in the slack
    // row and a count on the tile.
    f.slack = row.working ? Indicator::dots : row.unread >= 1 ? Indicator::count : Indicator::none;
    f.tile = row.unread >= 1 ? Indicator::count : row.working ? Indicator::dots : Indicator::none;
    f.slackTip = row.preview.isEmpty() ? row.title : row.title + QStringLiteral(": ") + row.preview;
    f.tileTip = row.title;
    return f;
}
