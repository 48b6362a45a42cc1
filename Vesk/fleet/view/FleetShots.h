#pragma once
#include "fleet/FleetLayout.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>

// "--fleet-shots <folder>": the fleet chart in each layout, as PNG files.
namespace FleetShots {

inline const SettingKey<QString>& layoutKey = FleetLayout::key;

// "outline", "board", "org", "teams", "radial", "table": the order of the pictures.
const QStringList& layouts();

// The chart in one layout; nothing when it cannot be drawn.
using Picture = std::function<std::optional<QImage>(const QString& layout)>;

// The pane on a fresh hub state over the shared store, 960 × 620 on the
// window background, drawn at scale 2, in the layout stored now.
std::optional<QImage> pane(const QString& layout);

// Switches the missions feature on, re-reads the shared store, then writes
// "fleet-<layout>.png" into `folder` for each layout that could be drawn and
// prints "wrote fleet-<layout>.png" once it is written; a failed write prints
// "could not write fleet-<layout>.png: <reason>" on `err` instead. A layout
// that cannot be drawn is skipped without a word. Answers the exit status, 0.
int run(const QString& folder, const Picture& picture, FILE* out, FILE* err = stderr);

}  // namespace FleetShots
