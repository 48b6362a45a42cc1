/*
 * Turns the practice model's state into texts, a button and marks, and carries a press of that
 * button back to the model. hint, action and press switch on the same step number, with anything
 * outside 0 to 3 treated as the review step, so a change to the steps has to be made in all three.
 * Nothing is kept here: a result describes the model at the time of the call.
 */
#include "board/WorkflowContent.h"

#include "board/WorkflowMock.h"

#include <algorithm>

namespace WorkflowContent {
namespace {

int countIn(const WorkflowMock& flow, const char* state)
{
    const auto& all = flow.tickets();
    return int(std::count_if(all.begin(), all.end(), [&](const MockTicket& t) { return t.state == QLatin1String(state); }));
}

QString n(qsizetype v)
{
    return QString::number(v);
}

}  // namespace

QString hint(const WorkflowMock& flow)
{
    switch (flow.step()) {
    case 0: return QStringLiteral("The main session drafted ") + n(flow.tickets().size()) + QStringLiteral(" tickets from your talk.");
    case 1: return QStringLiteral("Rank asks the main session to order them, with a reason each.");
    case 2: return n(flow.picked().size()) + QStringLiteral(" picked. Tick or untick, or ask about one.");
    case 3:
        // With the sample's ranked picks 1, 3 and 5 just started this reads 0 done, 0 doing, 3
        // waiting; tickets still proposed are not mentioned.
        return QStringLiteral("Working: ") + n(countIn(flow, "done")) + QStringLiteral(" done, ") + n(countIn(flow, "doing")) +
               QStringLiteral(" doing, ") + n(countIn(flow, "queued")) + QStringLiteral(" waiting.");
    default:
        return QStringLiteral("Milestone ") + n(flow.milestone()) + QStringLiteral(": ") + n(countIn(flow, "done")) +
               QStringLiteral(" done. ") + n(countIn(flow, "proposed")) + QStringLiteral(" stay proposed for next time.");
    }
}

Action action(const WorkflowMock& flow)
{
    switch (flow.step()) {
    case 0: return {QStringLiteral("Next: Rank"), true};
    // Disabled while thinking, so a second press cannot set a second ranking timer.
    case 1: return {QStringLiteral("Rank"), !flow.thinking()};
    // Starting with no picks would find nothing queued and pass straight on to the review step.
    case 2: return {QStringLiteral("▶ Start ") + n(flow.picked().size()), !flow.picked().isEmpty()};
    case 3: return {flow.paused() ? QStringLiteral("▶ Resume") : QStringLiteral("■ Pause"), true};
    default: return {QStringLiteral("Next milestone"), true};
    }
}

void press(WorkflowMock& flow)
{
    // Applies the button's own rule, so a press that comes by another way is refused in the same
    // states.
    if (!action(flow).enabled) return;
    switch (flow.step()) {
    case 0: flow.setStep(1); break;
    case 1: flow.rank(); break;
    case 2: flow.start(); break;
    case 3: flow.setPaused(!flow.paused()); break;
    default: flow.nextMilestone(); break;
    }
}

Mark mark(const MockTicket& ticket)
{
    if (ticket.state == QLatin1String("doing")) return Mark::spinner;
    if (ticket.state == QLatin1String("done")) return Mark::check;
    if (ticket.state == QLatin1String("queued")) return Mark::clock;
    // Any other state, "proposed" included, leaves the ticket open to picking.
    return Mark::pick;
}

QString pickSymbol(const MockTicket& ticket)
{
    return ticket.picked ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
}

QString pickHelp(int step)
{
    return step == 2 ? QStringLiteral("Tick to bring it into this milestone") : QStringLiteral("You pick in step 3");
}

bool showsRank(const MockTicket& ticket)
{
    // Ranks from the script's table, 1 to 6, show; a ticket outside it gets its id plus 50, so
    // ticket 101 has rank 151 and shows none.
    return ticket.rank && *ticket.rank <= 49;
}

QString chip(int index)
{
    // Index 0 gives "1 Draft"; an index past the last step gives the number with no name, since
    // value() returns an empty string there.
    return QString::number(index + 1) + QLatin1Char(' ') + WorkflowMock::steps().value(index);
}

QString practiceLine()
{
    return QStringLiteral("Practice run: sample tasks, 2 seconds each. Nothing is saved or sent.");
}

QString thinkingText()
{
    return QStringLiteral("The main session is thinking…");
}

}  // namespace WorkflowContent
