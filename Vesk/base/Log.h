#pragma once
#include <QDateTime>
#include <QString>

// The program's log: one time-stamped line per event, appended to one file.
namespace Log {

// The log file's path, fixed on first use: VESK_LOG when set, else the path the
// program handed in at start, else "vesk/vesk.log" in the user's state folder.
QString url();
void setDefaultUrl(const QString& path);
QString stateHome();                  // $XDG_STATE_HOME when absolute, else ~/.local/state
// Appends "HH:mm:ss.SSS text\n", the text escaped, so one call is one line
// whatever names it quotes; never fails towards the caller.
void line(const QString& text);
// Control characters as text: \n, \r, \t, others as \xNN (C0, DEL, C1) or
// \uNNNN (the line and paragraph separators). Everything else as it is.
QString escaped(const QString& text);
QString stamp(const QDateTime& time); // "HH:mm:ss.SSS" in ASCII digits, local time

void resetForTesting();               // forget both paths (after changing VESK_LOG or HOME)

}  // namespace Log
