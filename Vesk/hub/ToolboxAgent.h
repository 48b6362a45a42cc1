#pragma once
#include "hub/ToolboxTool.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One agent of the engine's `toolbox` reply, with its tools in the engine's order.
struct ToolboxAgent {
    QString name;  // the agent's folder name; "chat" for the assistant
    QString title;
    bool mission = false;
    QList<ToolboxTool> tools;

    bool operator==(const ToolboxAgent&) const = default;

    // The assistant's name and ", Chat and calls" for "chat"; the title otherwise.
    QString shownTitle() const;

    static std::optional<ToolboxAgent> decode(const QJsonObject& object);
    // The whole reply {"agents": [...]}; nothing when any part of it is missing
    // or of the wrong type, or the bytes are not JSON.
    static std::optional<QList<ToolboxAgent>> decodeReply(const QByteArray& bytes);
    // The agents with tools, "chat" first, then by shown title as plain text
    // (by code point, so "Zed" before "alpha"); equal titles keep their order.
    static QList<ToolboxAgent> shown(const QList<ToolboxAgent>& agents);
};

size_t qHash(const ToolboxAgent& agent, size_t seed = 0);
