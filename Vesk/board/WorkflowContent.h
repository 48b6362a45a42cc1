#pragma once
#include "board/MockTicket.h"

#include <QString>

class WorkflowMock;

// What the practice view shows for the model's state, as plain data: the
// footer's status text and action, each ticket's mark.
namespace WorkflowContent {

// The footer's text while the main session is not thinking.
QString hint(const WorkflowMock& flow);

// The action button of the current step (Return presses it).
struct Action {
    QString text;
    bool enabled = true;
    bool operator==(const Action&) const = default;
};
Action action(const WorkflowMock& flow);
// Does what the current step's button does.
void press(WorkflowMock& flow);

// A ticket's mark: a spinner, a green check, a clock, or the pick button.
enum class Mark { spinner, check, clock, pick };
Mark mark(const MockTicket& ticket);
// The pick button's symbol and help text.
QString pickSymbol(const MockTicket& ticket);
QString pickHelp(int step);

// The rank shown before the title: only ranks up to 49.
bool showsRank(const MockTicket& ticket);
// "1 Draft" … "5 Review".
QString chip(int index);
QString practiceLine();
QString thinkingText();

}  // namespace WorkflowContent
