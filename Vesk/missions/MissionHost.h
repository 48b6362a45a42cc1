#pragma once
#include "missions/AgentEditTarget.h"
#include "missions/MissionDraft.h"

#include <functional>
#include <optional>

class HubPaneState;

// What the mission form and the quick edit ask of the window that shows them:
// the draft it keeps, the agent sheet it opens and its panes' state. The hub
// implements it, so missions drive it without including it.
class MissionHost {
public:
    virtual ~MissionHost() = default;

    virtual HubPaneState& panes() = 0;
    // Opens the form on the draft: unsaved edits are dropped.
    virtual void setDraft(const MissionDraft& draft) = 0;
    // Changes the draft in place, keeping the form open on it as it is.
    virtual void editDraft(const std::function<void(MissionDraft&)>& change) = 0;
    virtual void setAgentEdit(const std::optional<AgentEditTarget>& target) = 0;
};
