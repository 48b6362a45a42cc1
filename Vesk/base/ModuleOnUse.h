#pragma once
#include <mutex>

// A part of the program built as a module of its own and opened when first used: the
// usage window with its charts, the sound devices. Each links a Qt module (Charts,
// Multimedia with the sound server's libraries) that would otherwise be loaded and
// relocated at every start, for windows and calls most starts never see. The program
// exports what the modules take from it (cmake/module-exports).
class ModuleOnUse {
public:
    explicit ModuleOnUse(const char* file) : m_file(file) {}

    // The module's function `name`, the module opened on the first call: from beside
    // the program (a build tree), else from lib/vesk one folder up (an installed tree).
    // A missing module or function ends the program saying which, as the loader does
    // for a missing library at start.
    void* function(const char* name);

    // A program that links the modules' code in (a test program) answers their
    // functions itself; null when it has none of that name.
    using Linked = void* (*)(const char* name);
    static void setLinked(Linked linked);

private:
    const char* m_file;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};
