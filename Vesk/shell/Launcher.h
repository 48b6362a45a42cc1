#pragma once

// The process entry: picks the path the process takes and runs it.
namespace Launcher {
int main(int argc, char** argv);

// Takes every "--edition=<name>" out of the arguments and runs as that edition
// (VESK_FLAVOR, which children inherit too): the desktop entries start an edition so,
// where an `env` in their Exec line would hide the program from the desktop. Call
// before anything asks which edition runs.
void takeEdition(int& argc, char** argv);
}
