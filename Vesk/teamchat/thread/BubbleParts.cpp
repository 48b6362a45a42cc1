/*
 * Works out the spacing, time labels and opacities for showing a thread, and finds a run's present
 * copy in the store; it keeps no state.
 */
#include "teamchat/thread/BubbleParts.h"

#include "agents/AgentStore.h"
#include "app/Clock.h"

#include <QFileInfo>
#include <QtMath>
#include <algorithm>

namespace BubbleParts {

double farGap(double threadWidth)
{
    return std::max(threadWidth / 4, 56.0);
}

QString stamp(const std::optional<QDateTime>& date, bool mine)
{
    const QString time = date ? Clock::time(*date) : QString();
    return mine ? time + QStringLiteral("  \u2713\u2713") : time;
}

QString hiddenRun(const QString& stamp)
{
    return QStringLiteral("\u00A0\u00A0\u00A0") + QString(stamp).replace(QLatin1Char(' '), QChar(0x00A0));
}

double swipeOpacity(double swipe)
{
    if (swipe <= 0) return 0;
    return std::min(swipe / 50, 1.0);
}

// The sine's negative half is cut to 0, so a dot rests at 0.35 and peaks at 1.0.
double dotOpacity(double seconds, int index)
{
    return std::max(qSin(4 * seconds - 0.9 * index), 0.0) * 0.65 + 0.35;
}

Run current(const Run& run, const AgentStore& store)
{
    // The folder above runs names the agent: ana/runs/r1 looks under ana. Other layouts return the
    // run unchanged.
    const QFileInfo runs(QFileInfo(run.dir()).path());
    if (runs.fileName() != QLatin1String("runs")) return run;
    // const: a loop over the temporary would copy every run of the agent.
    const QList<Run> all = store.runs().value(QFileInfo(runs.path()).fileName());
    for (const Run& r : all)
        if (r.dir() == run.dir()) return r;
    return run;
}

}  // namespace BubbleParts
