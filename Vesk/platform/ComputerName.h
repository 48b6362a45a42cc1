#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// The name this computer shows people: the pretty host name the system keeps
// for display (PRETTY_HOSTNAME in /etc/machine-info), else the host name.
class ComputerName : public Service<ComputerName> {
public:
    static std::unique_ptr<ComputerName> makeNative();

    // Empty when the system names none.
    virtual QString shown() = 0;

    // PRETTY_HOSTNAME of a machine-info text (shell-style assignments, the
    // value optionally quoted); empty when it has none.
    static QString prettyIn(const QString& machineInfo);
};
