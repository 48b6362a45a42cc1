#pragma once
#include "agents/Mission.h"

#include <QString>
#include <optional>

// One agent folder as the store found it. Identified by `name`.
struct Agent {
    QString name;     // the folder name: "chat", "mission-<slug>", "person-<id>"
    QString icon;     // symbol name
    QString summary;  // one line from persona.md
    QString dir;      // the agent folder
    std::optional<Mission> mission;

    bool operator==(const Agent&) const = default;

    // The mission's title; the assistant's name for "chat"; else the folder name
    // with each word capitalised.
    QString title() const;
};

size_t qHash(const Agent& agent, size_t seed = 0);
