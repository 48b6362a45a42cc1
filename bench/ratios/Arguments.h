#pragma once
// What bench_ratios makes of its command line, apart from running: Google Benchmark's
// options, which scripts/bench passes to every program, are let through; any other
// argument is a mistake.
#include <cstring>
#include <optional>
#include <string>

namespace BenchArguments {

enum class Asked { run, help };

// The first argument that is neither help nor Google Benchmark's, if any.
inline std::optional<std::string> mistake(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) continue;
        if (std::strncmp(argv[i], "--benchmark_", 12) == 0) continue;
        return std::string(argv[i]);
    }
    return std::nullopt;
}

inline Asked asked(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Asked::help;
    return Asked::run;
}

}  // namespace BenchArguments
