// The raw texts of the list and reaction styles.
#include "teamchat/TeamListStyle.h"
#include "teamchat/TeamReactionStyle.h"

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid for callers.
const QList<TeamListStyle>& TeamListStyles::all()
{
    static const QList<TeamListStyle> styles{TeamListStyle::messages, TeamListStyle::sections, TeamListStyle::slack};
    return styles;
}

// These texts are stored in the settings: changing one makes from() return none for a value saved
// earlier.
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
    // "sections" fails against "messages" and matches on the second pass; the comparison is
    // case-sensitive.
    for (TeamListStyle style : all())
        if (TeamListStyles::text(style) == text) return style;
    return std::nullopt;
}

// A new reaction style needs an entry here as well as a case in text(), or from() cannot read it
// back.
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
    // A value cast from outside the enum ends here as an empty text.
    return {};
}

std::optional<TeamReactionStyle> TeamReactionStyles::from(const QString& text)
{
    for (TeamReactionStyle style : all())
        if (TeamReactionStyles::text(style) == text) return style;
    // None tells an unknown text apart from a real style, so no style is silently assumed.
    return std::nullopt;
}
