#pragma once
#include <QObject>

// Receives logind's PrepareForSleep on the system bus; `woke` after a sleep ends.
class LogindWake : public QObject {
    Q_OBJECT
public:
    explicit LogindWake(QObject* parent = nullptr);

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool starting);
};
