#pragma once
#include <QString>

struct Call;

// `fixed` for a subcommand whose handler reads its arguments itself.
constexpr int ownArguments = -1;

// One subcommand the stand-in plays. Its arguments are read by position first
// (so a text beginning with "--" stays text), then as flag-value pairs.

struct Subcommand {
    const char* name;
    int fixed;          // positional arguments it needs, or ownArguments
    int optional;       // positional arguments it may take after those
    bool lineProtocol;  // talks over standard input, so the call records none
    int (*run)(Call& call);
};

// The subcommand of that name, or null. A new subcommand is one more row in
// the table in Commands.cpp.
const Subcommand* subcommand(const QString& name);
