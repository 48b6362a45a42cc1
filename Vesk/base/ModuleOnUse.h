#pragma once
#include <mutex>

// A part of the program built as a module of its own and opened when first used: the
// usage window with its charts, the sound devices. Each links a Qt module (Charts,
// Multimedia with the sound server's libraries) that would otherwise be loaded and
// relocated at every start, for windows and calls most starts never see. The program
// exports what the modules take from it (cmake/module-exports).
class ModuleOnUse {
public:
    // The module's file, and the feature that goes without it, for the message.
    ModuleOnUse(const char* file, const char* feature) : m_file(file), m_feature(feature) {}

    // The module's function `name`, the module opened on the first call: from beside
    // the program (a build tree), else from lib/vesk one folder up (an installed tree).
    // Null when the module (or a library it needs) does not open, or lacks the
    // function: said once, on standard error and in the log, never an end.
    void* function(const char* name);

    // A program that links the modules' code in (a test program) answers their
    // functions itself; null when it has none of that name.
    using Linked = void* (*)(const char* name);
    static void setLinked(Linked linked);

private:
    const char* m_file;
    const char* m_feature;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};
