#pragma once

struct Call;

// The line protocols, on standard input and output.
// warm <agent> [--resume <session>]: prints "ready", takes one request line
// {"text", "image", "context"}, starts its run, prints "<run folder> working",
// finishes the run and ends at the end of its input.
int warm(Call& call);
// live <home> --context <file> --kind <kind> ...: one run per turn, events as JSON lines.
int live(Call& call);
