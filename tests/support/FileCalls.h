#pragma once
// Counts the file calls (opens, stats, folder listings) the whole test program
// makes on paths under one folder, caught on their way to the C library.
#include <QString>
#include <QStringList>

namespace FileCalls {
// Counts from now on calls on `folder` and below, from zero.
void watch(const QString& folder);
// Stops counting.
void stop();
// The calls counted since `watch`, and their paths (for a failure's message).
qint64 count();
QStringList paths();
}  // namespace FileCalls
