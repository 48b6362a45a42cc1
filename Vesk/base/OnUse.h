#pragma once
#include <mutex>
#include <type_traits>

// A system library opened when a feature first calls it rather than at start. A
// library linked to the program is loaded and relocated at every start, even when
// nothing calls it: OpenSSL and the speech decoder each cost over 1 MB of resident
// pages in a program that uses them only for the phone bridge and dictation.
//
// A library that cannot be opened does not end the program: it is said once, on
// standard error and in the log, with the package that brings it and the feature
// that goes without, and the feature asks available() and says it is unavailable.
class LibraryOnUse {
public:
    // `file` as the loader finds it, the Debian `package` that ships it, and the
    // `feature` that needs it, for the message.
    LibraryOnUse(const char* file, const char* package, const char* feature)
        : m_file(file), m_package(package), m_feature(feature)
    {
    }

    // Whether the library opens (tried once).
    bool available();
    // The library's function `name`, the library opened on the first call; null
    // when the library or the function is missing (said once each).
    void* function(const char* name);

    // The library at `path` opened, or null said with its package (if any) and feature.
    static void* open(const char* path, const char* package, const char* feature);
    // The function `name` of an opened library, or null said.
    static void* find(void* handle, const char* file, const char* name);

private:
    const char* m_file;
    const char* m_package;
    const char* m_feature;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};

namespace OnUse {
// What a call into a library that is missing answers: nothing, zero or null.
template <class Result>
Result nothing()
{
    if constexpr (!std::is_void_v<Result>) return Result{};
}
}  // namespace OnUse

// Defines the C function `name`, declared by the library's own header, as a call into
// the library opened on use. The header's declaration checks the parameters. Without
// the library it answers nothing, zero or null; its callers ask available() first.
#define VESK_ON_USE(library, result, name, params, args)                                          \
    extern "C" result name params                                                                  \
    {                                                                                              \
        static const auto real = reinterpret_cast<decltype(&name)>((library).function(#name));     \
        if (!real) return OnUse::nothing<result>();                                                \
        return real args;                                                                          \
    }
