#pragma once
#include <QString>
#include <QStringList>

// The command line checked before anything starts: --help and --version answer and
// end, a mistake (a flag the program does not know, a flag without its value, an
// argument that is no link of this edition, an edition that does not exist) is said
// and ends the process with status 2, and the rest starts the program (a developer
// mode, the fleet pictures, or the application with its links and flags).
namespace CommandLine {

enum class Verdict { start, help, version, error };

struct Checked {
    Verdict verdict = Verdict::start;
    QString text;  // what to print: the help, the version line, or the error
    int status = 0;
    QStringList mistakes;  // with an error: each mistake, for the log
};

// `arguments` without the program's name, "--edition=<name>" among them.
Checked check(const QStringList& arguments);

// What is wrong with the window flags and links of `arguments`, each a sentence in
// the user's words; none when the program can do what they ask. The running program
// asks it of what a second launch hands over.
QStringList mistakes(const QStringList& arguments);

// The flags the help lists for the running edition, as written there ("--mission",
// "--edition=", "--render" …).
QStringList listedFlags();

// Prints the answer of a verdict other than start (the error on standard error)
// and gives its exit status.
int answer(const Checked& checked);

}  // namespace CommandLine
