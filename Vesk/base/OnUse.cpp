#include "base/OnUse.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

void* LibraryOnUse::function(const char* name)
{
    std::call_once(m_opened, [this] { m_handle = openOrEnd(m_file); });
    return functionOrEnd(m_handle, m_file, name);
}

void* LibraryOnUse::openOrEnd(const char* path)
{
    // Local: the library's names stay out of the process's global scope, where they
    // would meet the definitions that call into it. Now: a missing name shows here,
    // not at some later call.
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "Vesk: cannot load %s: %s\n", path, ::dlerror());
        std::abort();
    }
    return handle;
}

void* LibraryOnUse::functionOrEnd(void* handle, const char* file, const char* name)
{
    void* found = ::dlsym(handle, name);
    if (!found) {
        std::fprintf(stderr, "Vesk: %s has no %s\n", file, name);
        std::abort();
    }
    return found;
}
