#pragma once
#include <QDateTime>
#include <QString>

// The program's log: one time-stamped line per event, appended to one file.
namespace Log {

QString url();                        // the log file's path, fixed on first use
void line(const QString& text);       // appends "HH:mm:ss.SSS text\n"; never fails towards the caller
QString stamp(const QDateTime& time); // "HH:mm:ss.SSS" in ASCII digits, local time

void resetForTesting();               // forget the path (after changing VESK_LOG or HOME)

}  // namespace Log
