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
int bareChatOpen();
int chatOpen();
int storeChild(const QString& data, qint64 expected);

}  // namespace RatioParts
