#include "shell/Launcher.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A child or a peer that goes away while we write to it must not take the
    // program down: the write fails with EPIPE instead. Set before anything starts.
    std::signal(SIGPIPE, SIG_IGN);
    return Launcher::main(argc, argv);
}
