#pragma once
#include "teamchat/TeamListStyle.h"
#include "teamchat/TeamReactionStyle.h"

#include <QList>
#include <QString>

// The "Chats" settings pane without its widgets: its texts and the choices of
// its two pickers, in their order. What the pickers choose lives in the team
// chat state; the note about the user in AboutYou.
namespace ChatsSettings {

template <typename T>
struct Choice {
    T value;
    QString label;
    bool operator==(const Choice&) const = default;
};

inline constexpr int aboutMinHeight = 90;

QString aboutHeader();   // "About you"
QString aboutFooter();
QString listLabel();     // "Chat list"
QString reactionsLabel();  // "Reactions"
QString stylesFooter();
QString floatingLabel();   // "Floating icon"
QString openLabel();       // "Open Team chat"
QString floatingFooter();

const QList<Choice<TeamListStyle>>& listChoices();
const QList<Choice<TeamReactionStyle>>& reactionChoices();
// Where a value stands among its choices (0 when it is not among them).
qsizetype indexOf(TeamListStyle style);
qsizetype indexOf(TeamReactionStyle style);

}  // namespace ChatsSettings
