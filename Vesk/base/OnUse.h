#pragma once
#include <mutex>

// A system library opened when a feature first calls it rather than at start. A
// library linked to the program is loaded and relocated at every start, even when
// nothing calls it: OpenSSL and the speech decoder each cost over 1 MB of resident
// pages in a program that uses them only for the phone bridge and dictation.
class LibraryOnUse {
public:
    explicit LibraryOnUse(const char* file) : m_file(file) {}

    // The library's function `name`, the library opened on the first call. A missing
    // library or function ends the program saying which, as the loader would have at start.
    void* function(const char* name);

    // The library at `path` opened, and its function `name`: each ends the program
    // saying what is missing.
    static void* openOrEnd(const char* path);
    static void* functionOrEnd(void* handle, const char* file, const char* name);

private:
    const char* m_file;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};

// Defines the C function `name`, declared by the library's own header, as a call into
// the library opened on use. The header's declaration checks the parameters.
#define VESK_ON_USE(library, result, name, params, args)                                          \
    extern "C" result name params                                                                  \
    {                                                                                              \
        static const auto real = reinterpret_cast<decltype(&name)>((library).function(#name));     \
        return real args;                                                                          \
    }
