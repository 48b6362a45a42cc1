#pragma once
#include "shell/Rendering.h"
#include "ui/Snapshot.h"

#include <QCoreApplication>
#include <QList>

// Lets the render mode's settle time pass at once: the event loop turns once
// and the seconds asked for are kept.
class QuickSettle {
public:
    QuickSettle()
    {
        Snapshot::setSettleForTesting([this](double seconds) {
            m_seconds << seconds;
            QCoreApplication::processEvents();
        });
    }
    ~QuickSettle() { Snapshot::setSettleForTesting({}); }
    const QList<double>& seconds() const { return m_seconds; }

private:
    QList<double> m_seconds;
};
