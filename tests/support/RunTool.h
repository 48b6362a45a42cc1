#pragma once
#include "base/Proc.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

// Runs a program to its end (two minutes at most) with what it adds to the environment.
inline ProcResult runTool(const QString& program, const QStringList& arguments, const QMap<QString, QString>& env = {})
{
    ProcOptions options;
    options.env = env;
    options.timeoutMs = 120000;
    return QCoro::waitFor(Proc::run(program, arguments, options));
}
