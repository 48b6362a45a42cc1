#pragma once

struct Call;

// The line protocols, on standard input and output.
// warm <agent> [--resume <session>]: "ready", one request, "<path> working", end at end of input.
int warm(Call& call);
// live <home> --context <file> --kind <kind> ...: one run per turn, events as JSON lines.
int live(Call& call);
