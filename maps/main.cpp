// vesk-maps: place search near a point and travel times between two places, answered
// as one line of JSON on standard output. Every outcome, errors included, exits 0.
//
// Offline, most questions are answered from the towns index alone, without Qt or the
// place library: loading them costs many times the answer. Everything else (online,
// no usable index) goes to the whole tool, a module loaded here at need.
#include "IndexAnswer.h"
#include "JsonText.h"
#include "TownTable.h"

#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef VESK_MAPS_MODULE
#define VESK_MAPS_MODULE "vesk-maps-tool.so"
#endif
#ifndef VESK_MAPS_MODULE_DIR
#define VESK_MAPS_MODULE_DIR "lib/vesk-maps"
#endif

namespace {

std::int64_t wallMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string programDir()
{
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || size_t(n) >= path.size()) return ".";
    path.resize(size_t(n));
    const std::string::size_type slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isEmptyOrUnset(const char* name)
{
    const char* value = std::getenv(name);
    return !value || !*value;
}

void print(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// The whole tool: beside the program in a build tree, in its library folder once installed.
int wholeTool(int argc, char** argv, std::int64_t startedMs, const std::string& dir)
{
    const std::string::size_type slash = dir.find_last_of('/');
    const std::string prefix = slash == std::string::npos || slash == 0 ? std::string() : dir.substr(0, slash);
    const std::string installed = prefix + "/" VESK_MAPS_MODULE_DIR "/" VESK_MAPS_MODULE;
    std::string tried;
    for (const std::string& path : {dir + "/" VESK_MAPS_MODULE, installed}) {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) continue;
        tried = path;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) break;
        using Main = int (*)(int, char**, std::int64_t);
        const auto run = reinterpret_cast<Main>(dlsym(module, "vesk_maps_tool_main"));
        if (!run) break;
        return run(argc, argv, startedMs);
    }
    if (tried.empty()) tried = installed;
    print("{\"error\":" + JsonText::string("cannot load " + tried) + "}\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The limit counts from the very start.
    const std::int64_t startedMs = wallMs();
    std::signal(SIGPIPE, SIG_IGN);
    // The user's locale, as the whole tool takes it: the place names' language and how
    // words turn to ASCII follow it.
    std::setlocale(LC_ALL, "");
    const std::string dir = programDir();
    // Online questions and a shortened limit (only tests set one) are the whole tool's.
    if (isEmptyOrUnset("VESK_MAPS_SEARCH_URL") && isEmptyOrUnset("VESK_MAPS_TIME_LIMIT")) {
        const std::vector<std::string> args(argv, argv + argc);
        if (const auto line = IndexAnswer::answer(args, TownTable::defaultPath(dir), wallMs)) {
            print(*line);
            return 0;
        }
    }
    return wholeTool(argc, argv, startedMs, dir);
}
