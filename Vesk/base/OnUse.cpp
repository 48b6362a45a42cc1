#include "base/OnUse.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

void* LibraryOnUse::function(const char* name)
{
    std::call_once(m_opened, [this] {
        // Local: the library's names stay out of the process's global scope, where they
        // would meet the definitions that call into it.
        m_handle = ::dlopen(m_file, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            std::fprintf(stderr, "Vesk: cannot load %s: %s\n", m_file, ::dlerror());
            std::abort();
        }
    });
    void* found = ::dlsym(m_handle, name);
    if (!found) {
        std::fprintf(stderr, "Vesk: %s has no %s\n", m_file, name);
        std::abort();
    }
    return found;
}
