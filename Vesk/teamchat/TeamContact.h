#pragma once
#include "teamchat/TeamAvatar.h"

#include <QString>
#include <optional>

// One party of team chat: the assistant ("mirel"), a mission's lead seat (the
// mission agent's folder name), one of its seats ("<agent>/<seat>") or a person
// agent ("person:<id>"). Identified by `id`.
struct TeamContact {
    QString id;
    QString name;
    QString detail;  // the line under the name
    TeamAvatar avatar;
    std::optional<QString> shortName;  // the seat name; mission contacts only

    // The mission agent's name; none for the assistant and people.
    std::optional<QString> mission() const;
    // The seat within the mission; none without a "/".
    std::optional<QString> member() const;

    bool operator==(const TeamContact&) const = default;
};
