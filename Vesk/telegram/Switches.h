#pragma once

namespace Telegram {

// The user's switches for the bridge as the settings keep them; the bridge follows
// the settings window's changes while it runs.
struct Switches {
    bool enabled = false;
    bool digests = false;
    bool briefs = true;
    bool drafts = true;
    bool keepAwake = true;
};

}  // namespace Telegram
