#pragma once
#include <QString>

// The tool's log: standard output carries the answer and standard error stays empty,
// so what the user may want to know later goes to a file, one dated line at a time.
namespace ToolLog {

// $XDG_STATE_HOME/vesk-maps/vesk-maps.log, the state folder being ~/.local/state when unset.
QString path();
void line(const QString& text);

}  // namespace ToolLog
