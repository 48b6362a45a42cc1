#pragma once
#include <QList>
#include <QString>
#include <optional>

// How reactions are drawn; the texts are what "teamchat.reactionStyle" stores.
enum class TeamReactionStyle { slack, discord, telegram, apple };

namespace TeamReactionStyles {
const QList<TeamReactionStyle>& all();
QString text(TeamReactionStyle style);
std::optional<TeamReactionStyle> from(const QString& text);  // exact match only
}  // namespace TeamReactionStyles
