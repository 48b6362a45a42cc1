#pragma once

// The process entry: picks the path the process takes and runs it.
namespace Launcher {
int main(int argc, char** argv);
}
