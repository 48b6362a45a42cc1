#pragma once
#include "agents/StoreViews.h"
#include "fleet/FleetNode.h"

#include <QString>
#include <QStringList>

// The words the fleet charts print, worked out where a test can read them.
namespace FleetTexts {

// "How's teamwork? Nothing up", "How's teamwork? 3 up · 1 watching".
QString flight(const StoreViews::InFlight& inFlight);
QString empty();  // the chart with no mission at all

// An outline row's trailing texts in the wide form: the sources, "last …" and,
// for a mission, "· next …".
QStringList wide(const FleetNode& node, bool mission);
// The narrow form's second line: the same joined with " · ".
QString narrow(const FleetNode& node, bool mission);

// A card's second line, "Watch · daily at 08:00", and its bottom right word.
QString kindAndSchedule(const FleetNode& node);
QString cardNext(const FleetNode& node);
// "Watch · next in 2 hours", under a mission's title in the teams and radial charts.
QString kindAndNext(const FleetNode& node);
QString lastText(const FleetNode& node);  // "last 3 hours ago"
// The assistant's title on top of the org charts: its name and " · chief of staff".
QString relay();

}  // namespace FleetTexts
