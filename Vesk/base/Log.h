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
void line(const QString& text);       // appends "HH:mm:ss.SSS text\n"; never fails towards the caller
QString stamp(const QDateTime& time); // "HH:mm:ss.SSS" in ASCII digits, local time

void resetForTesting();               // forget both paths (after changing VESK_LOG or HOME)

}  // namespace Log
