#pragma once
#include "agents/Run.h"
#include "app/Mentions.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamReactionStyle.h"

#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
class TeamChatState;

// What the user's own bubble shows, read from the run folder once per change
// of the store or the reactions, never while painting.
struct MineLine {
    // The chip of a message sent from a call with a picture.
    struct CameraChip {
        bool screen = false;  // the `camera` file begins with "screen"
        QString label() const;
        QString symbol() const;
        QString help() const;
        bool operator==(const CameraChip&) const = default;
    };

    Run run;
    std::optional<QString> quoteHeader;  // "Replying to Ann"
    QString quoteText;
    QString text;                        // the message after its quote
    Mentions::Names names;
    std::optional<CameraChip> camera;
    std::optional<QString> picture;      // input.png, when there is no chip
    QString time;                        // "" when the run id holds no date
    bool done = false;                   // any status but "working"
    QString stamp;                       // time, two spaces, "✓✓"
    QStringList reactions;
    TeamReactionStyle style = TeamReactionStyle::slack;
    std::optional<QString> caption;      // "Sent in Telegram"

    static MineLine make(const Run& run, const std::optional<QString>& via, const ChatID& chat,
                         const AgentStore& store, const TeamChatState& state);
    // Room above the bubble: 16 points in the apple style while there are reactions.
    double topSpace() const;
    bool operator==(const MineLine&) const = default;
};
