#include "shell/LastThreads.h"
#include "shell/Launcher.h"

#include <csignal>

int main(int argc, char** argv)
{
    // First, so that it runs after all the exit work registered later: the program
    // ends with no thread of its own still on its way out.
    LastThreads::waitAtExit();
    // A child or a peer that goes away while we write to it must not take the
    // program down: the write fails with EPIPE instead. Set before anything starts.
    std::signal(SIGPIPE, SIG_IGN);
    return Launcher::main(argc, argv);
}
