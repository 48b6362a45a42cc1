#pragma once
#include "platform/Alerts.h"

#include <QList>

// Stands in for modal alerts for the life of the object: records each alert and
// answers with the button the test chose (the first unless told).
class FakeAlerts final : public Alerts {
public:
    FakeAlerts() { setForTesting(this); }
    ~FakeAlerts() override { setForTesting(nullptr); }

    int show(const Alert& alert) override
    {
        m_shown.append(alert);
        return m_button;
    }

    void answerWith(int button) { m_button = button; }
    const QList<Alert>& shown() const { return m_shown; }
    QStringList messages() const
    {
        QStringList out;
        for (const Alert& a : m_shown) out << a.message;
        return out;
    }

private:
    QList<Alert> m_shown;
    int m_button = 0;
};
