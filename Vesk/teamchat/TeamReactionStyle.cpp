/*
 * Maps the reaction styles to their stored texts and back. from() has no table of its own: it
 * tries text() on each style in all(), so the two directions cannot disagree.
 */
#include "teamchat/TeamReactionStyle.h"

const QList<TeamReactionStyle>& TeamReactionStyles::all()
{
    static const QList<TeamReactionStyle> styles{TeamReactionStyle::slack, TeamReactionStyle::discord,
                                                 TeamReactionStyle::telegram, TeamReactionStyle::apple};
    return styles;
}

QString TeamReactionStyles::text(TeamReactionStyle style)
{
    switch (style) {
    case TeamReactionStyle::slack: return QStringLiteral("slack");
    case TeamReactionStyle::discord: return QStringLiteral("discord");
    case TeamReactionStyle::telegram: return QStringLiteral("telegram");
    case TeamReactionStyle::apple: return QStringLiteral("apple");
    }
    // Reached only by a value outside the enum; the switch has no default, which lets compilers
    // warn about an unhandled style.
    return {};
}

std::optional<TeamReactionStyle> TeamReactionStyles::from(const QString& text)
{
    // "apple" is compared with the three texts before it and matches on the fourth.
    for (TeamReactionStyle style : all())
        if (TeamReactionStyles::text(style) == text) return style;
    return std::nullopt;
}
