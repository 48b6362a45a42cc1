#pragma once
#include <QObject>

// Counts the settings window's writes to settings that no model announces
// (labs switches, model choices, lens sets), so the window reads them again.
class LabsState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int version() const { return m_version; }
    void bump()
    {
        ++m_version;
        Q_EMIT versionChanged(m_version);
    }

Q_SIGNALS:
    void versionChanged(int version);

private:
    int m_version = 0;
};
