#pragma once
#include "shell/Rendering.h"

#include <QCoreApplication>
#include <QList>

// Lets the render mode's settle time pass at once: the event loop turns once
// and the seconds asked for are kept.
class QuickSettle {
public:
    QuickSettle()
    {
        Rendering::setSettleForTesting([this](double seconds) {
            m_seconds << seconds;
            QCoreApplication::processEvents();
        });
    }
    ~QuickSettle() { Rendering::setSettleForTesting({}); }
    const QList<double>& seconds() const { return m_seconds; }

private:
    QList<double> m_seconds;
};
