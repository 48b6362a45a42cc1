#pragma once
#include "agents/Run.h"
#include "app/Mentions.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamReactionStyle.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
class TeamChatState;

// What a reply bubble shows, read from the run folder when the store or the
// reactions change, never while painting.
struct TheirsLine {
    enum class Content { working, cut, finished, interrupted, failure };

    Run run;
    std::optional<QString> sender;
    QColor color;
    bool report = false;
    bool group = false;
    Content content = Content::finished;
    std::optional<TeamAvatar> avatar;  // shown in group style for a line with a sender
    QString from;                      // who the message menu names: the sender, else the chat's title
    QList<Run::Asked> asked;           // done runs only
    // finished
    std::optional<QString> result;     // as the run gives it
    QString text;                      // trimmed
    bool plain = false;
    QString time;                      // with no-break spaces; "" without a date
    Mentions::Names names;
    // cut
    QString heard;
    // failure
    QString failureTitle;
    std::optional<QString> failureText;  // the engine's last error result
    std::optional<QString> errorText;    // else the end of stderr.txt
    QStringList reactions;
    TeamReactionStyle style = TeamReactionStyle::slack;

    static TheirsLine make(const Run& run, const std::optional<QString>& sender, const QColor& color, bool report,
                           bool group, const ChatID& chat, const AgentStore& store, const TeamChatState& state);
    // What shows for a status, and whether the run has a readable `cut` file.
    static Content contentOf(const QString& status, bool cut);
    static QString failureTitleOf(const QString& status);
    // Whether a reply can be shown as one plain line of styled text rather than Markdown.
    static bool plainText(const QString& text);
    // The avatar next to a group reply from `sender`.
    static TeamAvatar avatarOf(const QString& sender, const QColor& color, const ChatID& chat);

    // The working row's latest step, read again only when events.jsonl changed.
    struct Steps {
        QDateTime modified;
        qint64 size = -1;
        QString latest;
        int reads = 0;
        // Brings `latest` up to date; true when the file was read.
        bool update(const Run& run);
    };

    double topSpace() const;
    bool operator==(const TheirsLine&) const = default;
};
