// paste/: putting content into another app (the paster and its steps), and the
// stored settings of pasting, screenshots and the dock, read by the areas above
// without reaching up into the dock's own folder.

#pragma once

// The one road by which the program puts content into another app, by default
// Claude's message box: the content goes on the clipboard, the app's own Paste
// menu item is pressed (else Ctrl+V is sent), and a second later the clipboard
// gets back what it held. Main thread only; every wait is a timer on the
// schedule (PasterSteps), never a sleep. Its parts, each named by its callers:
// PasterApps (where pastes go, which app is Claude), PasterPrompt (Claude's
// message box), PasterSteps (timers, the keystroke, the clipboard kept and put
// back), PasterDelivery (one delivery), PasterPictures (one picture) and
// PasterSend (pictures and words in one sequence). None of them includes this.
namespace Paster {

// Pending timers dropped, the state of a fresh process back, in every part.
void resetForTesting();

}  // namespace Paster
