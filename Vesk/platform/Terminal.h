#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// A new terminal window running a shell line, left open afterwards with the
// user's own shell.
class Terminal : public Service<Terminal> {
public:
    static std::unique_ptr<Terminal> makeNative();

    // `x-terminal-emulator -e sh -c <line>`, the line being one argument. False,
    // with the reason in `error`, when no terminal could be started.
    virtual bool run(const QString& line, QString* error = nullptr) = 0;

    // What the terminal's sh runs: the line, then the user's shell in its place,
    // so the window stays open once the line has ended.
    static QString keptOpen(const QString& line);
};
