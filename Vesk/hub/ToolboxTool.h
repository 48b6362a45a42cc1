#pragma once
#include <QJsonObject>
#include <QString>
#include <optional>

// One tool of an agent as the engine's `toolbox` reply gives it.
struct ToolboxTool {
    QString id;
    QString title;
    QString touches;  // what the tool reads or changes, in one line
    bool on = false;
    bool orgOff = false;  // turned off by the organisation: not the user's to switch

    bool operator==(const ToolboxTool&) const = default;

    // Every key present with exactly its JSON type, or nothing.
    static std::optional<ToolboxTool> decode(const QJsonObject& object);
};

size_t qHash(const ToolboxTool& tool, size_t seed = 0);
