#pragma once
// The ratios' parts that run as children of the bench program (the floors and the
// program's own parts), and the readings of a process they share with it.
#include <QByteArray>
#include <QString>

namespace RatioParts {

inline const QString chatMission = QStringLiteral("mission-bench-000");

qint64 monotonicNs();
void printStamp(const char* what);
QByteArray slurp(const QString& path);
double statusValue(const QByteArray& status, const char* key);
long residentKb(const char* key = "VmRSS:");

// Each a child's whole work, returning its exit status.
int bareWindow();
int bareMark();
int bareStart();
// The start's floor, a window like the dock: a frameless panel of `width` x
// `height` with ten labels in the dock's two text styles, and a tray icon shown.
int barePanel(int width, int height);
// A hand-over's floor: a program listening on a local socket `name` that shows a
// window when told to, and the one that tells it and ends.
int bareServer(const QString& name);
int bareClient(const QString& name);
// The team chat children: `cold` leaves the process's first widget text (the font
// configuration's loading, the accessibility bridge's session bus connection) and,
// for the program, team chat's first chat list (with what it reads ahead of runs'
// folders) inside the timed open; otherwise they come first, as the program's dock
// has done long before a user opens team chat.
int bareChatOpen(bool cold);
int chatOpen(bool cold);
int storeChild(const QString& data, qint64 expected);

}  // namespace RatioParts
