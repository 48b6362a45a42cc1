// The benchmark runs for about ten minutes: only no argument, help or Google
// Benchmark's own options start it; anything else is said as a mistake.
#include <gtest/gtest.h>

#include <vector>

#include "../../bench/ratios/Arguments.h"

TEST(BenchArguments, OnlyHelpAndBenchmarkOptionsAreTaken)
{
    struct Case { std::vector<const char*> args; bool help; const char* mistake; } cases[] = {
        {{}, false, nullptr},
        {{"--help"}, true, nullptr},
        {{"-h"}, true, nullptr},
        {{"--benchmark_format=console", "--benchmark_min_time=0.1"}, false, nullptr},
        {{"--version"}, false, "--version"},
        {{"--benchmark_format=json", "idle"}, false, "idle"},
        {{"--help", "--bogus"}, true, "--bogus"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"bench_ratios"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const int argc = int(argv.size());
        EXPECT_EQ(BenchArguments::asked(argc, argv.data()) == BenchArguments::Asked::help, c.help) << argc;
        const auto wrong = BenchArguments::mistake(argc, argv.data());
        EXPECT_EQ(wrong.value_or(""), c.mistake ? c.mistake : "") << argc;
    }
}
