#pragma once
#include "platform/SettingKey.h"

#include <QSizeF>
#include <QString>

// The arithmetic of a zoomable chart: a stored zoom of 0 fits the chart to the
// room it has (never beyond 100 %); any other value is a fixed scale, kept per
// chart in the settings.
namespace ZoomScale {

inline const SettingKey<double> orgKey{"fleet.org.zoom", 0};
inline const SettingKey<double> teamsKey{"fleet.teams.zoom", 0};
inline const SettingKey<double> radialKey{"fleet.radial.zoom", 0};

constexpr double smallest = 0.25;
constexpr double largest = 3;
constexpr double step = 1.25;
// Room kept free around a fitted chart, on each axis.
constexpr double margin = 8;

// The base scale: the fitted one for zoom 0, else the zoom itself.
double base(double zoom, const QSizeF& chart, const QSizeF& room);
// What the buttons and the end of a pinch store, from the base scale.
double zoomOut(double base);
double zoomIn(double base);
double pinched(double base, double magnification);
// The shown scale as "77%".
QString percent(double shown);
// The fit button: "Fitted" and disabled while fitted, else "Fit".
QString fitTitle(double zoom);
bool fitEnabled(double zoom);

}  // namespace ZoomScale
