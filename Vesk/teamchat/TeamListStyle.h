#pragma once
#include <QList>
#include <QString>
#include <optional>

// The chat list's look; the texts are what "teamchat.listStyle" stores.
enum class TeamListStyle { messages, sections, slack };

namespace TeamListStyles {
const QList<TeamListStyle>& all();
QString text(TeamListStyle style);
std::optional<TeamListStyle> from(const QString& text);  // exact match only
}  // namespace TeamListStyles
