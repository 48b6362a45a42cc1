#pragma once
#include "platform/Sounds.h"

#include <QStringList>

// Stands in for the program's sounds for the life of the object: it records
// each sound by name, and "beep" for the beep.
class FakeSounds final : public Sounds {
public:
    FakeSounds() { setForTesting(this); }
    ~FakeSounds() override { setForTesting(nullptr); }

    QStringList played;

    bool play(const QString& name) override
    {
        played << name;
        return true;
    }
    void beep() override { played << QStringLiteral("beep"); }
};
