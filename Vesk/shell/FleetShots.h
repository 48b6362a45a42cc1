#pragma once
#include "platform/SettingKey.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>

// "--fleet-shots <folder>": the fleet chart in each layout, as PNG files.
namespace FleetShots {

inline const SettingKey<QString> layoutKey{"fleet.layout", QStringLiteral("outline")};

// "outline", "board", "org", "teams", "radial", "table": the order of the pictures.
const QStringList& layouts();

// The chart in one layout; nothing when it cannot be drawn.
using Picture = std::function<std::optional<QImage>(const QString& layout)>;

// Switches the missions feature on, re-reads the shared store, then writes
// "fleet-<layout>.png" into `folder` for each layout that could be drawn and
// prints "wrote fleet-<layout>.png" for it (a failed write included). A layout
// that cannot be drawn is skipped without a word. Answers the exit status, 0.
int run(const QString& folder, const Picture& picture, FILE* out);

}  // namespace FleetShots
