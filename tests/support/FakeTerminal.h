#pragma once
#include "platform/Terminal.h"

#include <QStringList>

// Stands in for the terminal for the life of the object: records the lines it
// was asked to run; with `failWith` set, none starts and that is the reason.
class FakeTerminal final : public Terminal {
public:
    FakeTerminal() { setForTesting(this); }
    ~FakeTerminal() override { setForTesting(nullptr); }

    QStringList lines;
    QString failWith;

    bool run(const QString& line, QString* error) override
    {
        if (!failWith.isEmpty()) {
            if (error) *error = failWith;
            return false;
        }
        lines << line;
        return true;
    }
};
