#pragma once
// Timing a child program of the bench: runs to its end, medians, the values it prints.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

namespace RatioTiming {

double median(std::vector<double> values);
// Runs `program` to its end and returns its standard output.
QByteArray runToEnd(const QString& program, const QStringList& args, const QProcessEnvironment& env);
// The number printed after "<key> " in a child's output.
double valueAfter(const QByteArray& out, const char* key);
// The median time from the start of five runs to the moment each reports its event loop.
double startMs(const QString& program, const QStringList& args, QProcessEnvironment env);
// The median wall time of five runs of a program to its end.
double wallMs(const QString& program, const QStringList& args, const QProcessEnvironment& env);
// The median of the open times three runs print.
double openMs(const QString& program, const QStringList& args, const QProcessEnvironment& env);

}  // namespace RatioTiming
