/*
 * Finds a module's functions by name, asking linked-in code first and opening the module's file
 * only when that has no answer.
 */
#include "base/ModuleOnUse.h"

#include "base/OnUse.h"

#include <atomic>
#include <string>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<ModuleOnUse::Linked> linkedIn{nullptr};

std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    // readlink() writes no terminating zero, so the length is passed along.
    const std::string exe(path, size_t(n));
    const auto slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

}  // namespace

void ModuleOnUse::setLinked(Linked linked) { linkedIn.store(linked); }

void* ModuleOnUse::function(const char* name)
{
    if (const Linked linked = linkedIn.load())
        if (void* found = linked(name)) return found;
    // Runs once even with several threads calling; a failed open leaves the handle null and is not
    // tried again.
    std::call_once(m_opened, [this] {
        const std::string folder = programFolder();
        const auto slash = folder.find_last_of('/');
        // A program in /opt/v/bin looks in /opt/v/lib/vesk/.
        std::string path = (slash == std::string::npos ? std::string() : folder.substr(0, slash)) + "/lib/vesk/" + m_file;
        struct stat st{};
        if (const std::string beside = folder + "/" + m_file; ::stat(beside.c_str(), &st) == 0) path = beside;
        m_handle = LibraryOnUse::open(path.c_str(), nullptr, m_feature);
    });
    return LibraryOnUse::find(m_handle, m_file, name);
}
