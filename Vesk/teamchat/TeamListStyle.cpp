/*
 * Maps the chat list styles to their stored texts and back, with all() as the list that from()
 * searches.
 */
#include "teamchat/TeamListStyle.h"

const QList<TeamListStyle>& TeamListStyles::all()
{
    static const QList<TeamListStyle> styles{TeamListStyle::messages, TeamListStyle::sections, TeamListStyle::slack};
    return styles;
}

QString TeamListStyles::text(TeamListStyle style)
{
    switch (style) {
    case TeamListStyle::messages: return QStringLiteral("messages");
    case TeamListStyle::sections: return QStringLiteral("sections");
    case TeamListStyle::slack: return QStringLiteral("slack");
    }
    return {};
}

std::optional<TeamListStyle> TeamListStyles::from(const QString& text)
{
    // A style left out of all() would never be found here, even if text() names it.
    for (TeamListStyle style : all())
        if (TeamListStyles::text(style) == text) return style;
    // "Slack" or an empty text matches no style and gives none, so the caller has to choose the
    // fallback.
    return std::nullopt;
}
