#pragma once
#include <QString>
#include <QStringList>

// The command line checked before anything starts: --help and --version answer and
// end, a flag the program does not know is an error, and the rest starts the program
// (a developer mode, the fleet pictures, or the application with its links and flags).
namespace CommandLine {

enum class Verdict { start, help, version, error };

struct Checked {
    Verdict verdict = Verdict::start;
    QString text;  // what to print: the help, the version line, or the error
    int status = 0;
};

// `arguments` without the program's name.
Checked check(const QStringList& arguments);

// Prints the answer of a verdict other than start (the error on standard error)
// and gives its exit status.
int answer(const Checked& checked);

}  // namespace CommandLine
