#pragma once
#include "platform/KeepAwake.h"

#include <QList>
#include <QString>

// Stands in for the system's sleep control for the life of the object: the holds
// taken, in order, and which are still held.
class FakeKeepAwake final : public KeepAwake {
public:
    FakeKeepAwake() { setForTesting(this); }
    ~FakeKeepAwake() override { setForTesting(nullptr); }

    QStringList reasons;  // every hold's reason, in order
    QList<quint32> held;  // the holds not yet released

    quint32 hold(const QString& why) override
    {
        reasons << why;
        held << ++m_last;
        return m_last;
    }
    void release(quint32 id) override { held.removeAll(id); }

private:
    quint32 m_last = 0;
};
