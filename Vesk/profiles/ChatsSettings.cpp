/*
 * Supplies the fixed texts of a settings pane and the ordered options behind its two pickers. Each
 * option list pairs a style value with its label, and the overloads of indexOf turn a style back
 * into its position through one shared search. The order of a list therefore decides what an index
 * means, and its first entry doubles as the fallback. Only the footer for the floating icon
 * depends on the running edition.
 */
#include "profiles/ChatsSettings.h"

#include "app/AppName.h"
#include "app/Flavor.h"

namespace ChatsSettings {

QString aboutHeader() { return QStringLiteral("About you"); }

QString aboutFooter()
{
    return QStringLiteral("Every agent reads this. Your name, what you do, people and how to say their names, how you "
                          "like answers.");
}

QString listLabel() { return QStringLiteral("Chat list"); }
QString reactionsLabel() { return QStringLiteral("Reactions"); }

QString stylesFooter()
{
    return QStringLiteral("Apple Messages: pinned chats as circles and one list. Sections: missions and direct "
                          "messages apart. Slack: those sections as compact rows. Reactions sit under a message "
                          "(Slack, Discord), in it (Telegram) or on its corner (Apple Messages).");
}

QString floatingLabel() { return QStringLiteral("Floating icon"); }
QString openLabel() { return QStringLiteral("Open Team chat"); }

QString floatingFooter()
{
    // Each edition names its own icon.
    const QString app = Flavor::current() == Flavor::ostrilla ? QStringLiteral("Quindle") : AppName::shown();
    return QStringLiteral("The ") + app +
           QStringLiteral(" icon floats above your other apps. Click it to show or hide Team chat; drag it anywhere.");
}

const QList<Choice<TeamListStyle>>& listChoices()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid for callers that hold on to it.
    static const QList<Choice<TeamListStyle>> choices{
        {TeamListStyle::messages, QStringLiteral("Apple Messages")},
        {TeamListStyle::sections, QStringLiteral("Sections")},
        {TeamListStyle::slack, QStringLiteral("Slack")},
    };
    return choices;
}

const QList<Choice<TeamReactionStyle>>& reactionChoices()
{
    static const QList<Choice<TeamReactionStyle>> choices{
        {TeamReactionStyle::slack, QStringLiteral("Slack")},
        {TeamReactionStyle::discord, QStringLiteral("Discord")},
        {TeamReactionStyle::telegram, QStringLiteral("Telegram")},
        {TeamReactionStyle::apple, QStringLiteral("Apple Messages")},
    };
    return choices;
}

namespace {
template <typename T>
qsizetype find(const QList<Choice<T>>& choices, T value)
{
    // The first match wins: TeamListStyle::slack gives 2. A value missing from the list gives 0,
    // which a caller cannot tell from a real match on the first entry.
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) return i;
    return 0;
}
}  // namespace

qsizetype indexOf(TeamListStyle style) { return find(listChoices(), style); }
qsizetype indexOf(TeamReactionStyle style) { return find(reactionChoices(), style); }

}  // namespace ChatsSettings
