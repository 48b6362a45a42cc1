#pragma once

// Menu items that tell assistive tools their shortcut: Qt's own items report
// none, and the paster finds Paste by its key. Call once before any window.
void installMenuAccessible();
