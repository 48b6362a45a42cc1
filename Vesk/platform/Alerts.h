#pragma once
#include "platform/Service.h"

#include <QString>
#include <QStringList>
#include <memory>

// Modal alerts go through here so tests can see and answer them.
class Alerts : public Service<Alerts> {
public:
    struct Alert {
        QString message;
        QString informative;
        QStringList buttons;
    };

    static std::unique_ptr<Alerts> makeNative();

    // Shows the alert and returns the index of the button chosen.
    virtual int show(const Alert& alert) = 0;
};
