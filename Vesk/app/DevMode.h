#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One developer mode of the command line: a one-shot job that prints to
// standard output and ends the process with its exit status.
//
// Arguments are compared exactly and case-sensitively, as whole arguments. A
// presence mode matches when its flag occurs anywhere. A value mode looks only
// at the first occurrence of its flag; its values are all the arguments after
// it, whatever they are. A value mode with fewer values than it needs, or
// whose values it does not accept, does not match, and the next mode is tried.
// A mode that is not built yet matches like any other: its caller says so and
// ends, rather than starting the whole program.
struct DevMode {
    // The job: the mode's values and the whole command line; answers the exit status.
    using Job = std::function<int(const QStringList& values, const QStringList& arguments)>;

    QString flag;
    bool takesValues = false;
    int needs = 0;                                           // values a value mode requires
    std::function<bool(const QStringList& values)> accepts;  // further checks; empty: any values
    bool lineBuffered = false;                               // progress lines come out at once into a pipe
    Job job;                                                 // empty: not built yet

    struct Match {
        const DevMode* mode = nullptr;
        QStringList values;
    };
    // The first mode of `modes` that matches `arguments` (the program's name left out).
    static std::optional<Match> pick(const QList<DevMode>& modes, const QStringList& arguments);

    // A port: a whole number from 0 to 65535, an optional sign before its digits.
    static bool isPort(const QString& value);
};
