#pragma once
#include <cstdio>

// The developer mode "--install-kokoro": installs the speech model with a line
// per ten percent, then the failure or where Kokoro is. Status 1 on a failure.
namespace InstallKokoroMode {
int run(FILE* out = stdout);
}
