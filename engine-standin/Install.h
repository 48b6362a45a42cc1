#pragma once
#include <QString>

// vesk-standin --install <root>: lays out an engine root as the real engine's
// install does for the program: <root>/bin/vesk (a link to this stand-in) and the
// assistant's own agent, <root>/agents/chat/persona.md, without which the program
// lists no assistant and shows none of its runs. A persona already there stays.
int install(const QString& root, const QString& self);
