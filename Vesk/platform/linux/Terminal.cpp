/*
 * Opens a terminal window that runs a shell line and then stays open with a shell.
 */
#include "platform/Terminal.h"

#include <QProcess>

namespace {

class NativeTerminal final : public Terminal {
public:
    bool run(const QString& line, QString* error) override
    {
        // Detached: the window belongs to the user, not to this program.
        QProcess process;
        process.setProgram(QStringLiteral("x-terminal-emulator"));
        process.setArguments({QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), keptOpen(line)});
        // True means only that the terminal program started; how the line itself fares is not
        // known here.
        if (process.startDetached()) return true;
        if (error) *error = process.errorString();
        return false;
    }
};

}  // namespace

std::unique_ptr<Terminal> Terminal::makeNative() { return std::make_unique<NativeTerminal>(); }

QString Terminal::keptOpen(const QString& line)
{
    // The ";" starts the user's shell even when the line fails, and exec puts it in place of sh.
    return line + QStringLiteral("; exec \"${SHELL:-/bin/sh}\"");
}
