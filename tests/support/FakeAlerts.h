#pragma once
#include "platform/Alerts.h"

#include <QList>
#include <optional>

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

    TextAnswer ask(const TextQuestion& question) override
    {
        m_questions.append(question);
        return {m_button, m_typed ? *m_typed : question.text};
    }

    void answerWith(int button) { m_button = button; }
    // What the user leaves in a text question's field (its prefilled text unless told).
    void type(const QString& text) { m_typed = text; }
    const QList<TextQuestion>& questions() const { return m_questions; }
    const QList<Alert>& shown() const { return m_shown; }
    QStringList messages() const
    {
        QStringList out;
        for (const Alert& a : m_shown) out << a.message;
        return out;
    }

private:
    QList<Alert> m_shown;
    QList<TextQuestion> m_questions;
    std::optional<QString> m_typed;
    int m_button = 0;
};
