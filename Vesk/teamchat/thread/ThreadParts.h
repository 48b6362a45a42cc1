#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/Run.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamQuote.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The small pieces the thread view, the chat list and the composer share:
// quote headers, failure texts, meeting titles and attendees, day labels and
// an agent's avatar.
namespace ThreadParts {
struct Quoted {
    struct Quote {
        QString header;  // "Replying to Ann"
        QString text;    // the quoted lines joined with spaces
        bool operator==(const Quote&) const = default;
    };
    std::optional<Quote> quote;
    QString rest;
    bool operator==(const Quoted&) const = default;
};
Quoted splitQuote(const QString& text);
QString quoted(const TeamQuote& quote, const QString& text);
// The engine's error text of a failed run, from the end of its event log.
std::optional<QString> failure(const Run& run);
struct Attendee {
    QString title;
    QString seat;
    bool operator==(const Attendee&) const = default;
};
QList<Attendee> attendees(const Conversation& meeting);
QString meetingTitle(const Conversation& meeting);
// "Today", "Yesterday", a weekday within the week, else day and month (and the
// year when it is not this year), in the user's language.
QString dayLabel(const QDateTime& date);
TeamAvatar avatar(const Agent& agent);
}  // namespace ThreadParts
