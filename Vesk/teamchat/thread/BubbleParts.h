#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

class AgentStore;
struct Run;

// Measures and texts every bubble of a thread shares.
namespace BubbleParts {

// The least room kept free on a bubble's far side: a quarter of the thread, at least 56 points.
double farGap(double threadWidth);
// The stamp over a bubble's bottom corner: the time ("" when there is none),
// and for the user's own message two spaces and "✓✓" after it.
QString stamp(const std::optional<QDateTime>& date, bool mine);
// The invisible run that ends a bubble's text so the stamp never covers it:
// three no-break spaces and the stamp with its spaces made unbreakable.
QString hiddenRun(const QString& stamp);
// How much of a swiped-in time shows: none at rest, fully from 50 points on.
double swipeOpacity(double swipe);
// The opacity of typing dot `index` at `seconds`: a wave that never drops below 35 %.
double dotOpacity(double seconds, int index);

// The run as the store now holds it (its status moves on), else as given.
Run current(const Run& run, const AgentStore& store);

}  // namespace BubbleParts
