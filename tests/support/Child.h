#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// A real child process that runs until the test is done with it.
struct Child {
    QProcess process;
    Child(const QString& program, const QStringList& args, std::function<void()> modifier = {})
    {
        if (modifier) process.setChildProcessModifier(modifier);
        process.start(program, args);
        process.waitForStarted();
    }
    ~Child()
    {
        process.kill();
        process.waitForFinished();
    }
    qint64 pid() const { return process.processId(); }
};
