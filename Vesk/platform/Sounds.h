#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// The program's short sounds: the ones it ships by name ("Pop", a WAV in the
// resources folder, played through WavPlayer) and the desktop's beep.
class Sounds : public Service<Sounds> {
public:
    static std::unique_ptr<Sounds> makeNative();

    // False when no sound of that name ships or it cannot be opened.
    virtual bool play(const QString& name) = 0;
    virtual void beep() = 0;
};
