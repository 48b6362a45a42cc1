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

    TextPairAnswer askPair(const TextPairQuestion& question) override
    {
        m_pairQuestions.append(question);
        return {m_button, m_typed.value_or(question.first), m_typedSecond.value_or(question.second)};
    }

    void answerWith(int button) { m_button = button; }
    // What the user leaves in a text question's field (its prefilled text unless told).
    void type(const QString& text) { m_typed = text; }
    // What the user leaves in a two-field question's second field (its prefilled text unless told).
    void typeSecond(const QString& text) { m_typedSecond = text; }
    const QList<TextPairQuestion>& pairQuestions() const { return m_pairQuestions; }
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
    std::optional<QString> m_typedSecond;
    QList<TextPairQuestion> m_pairQuestions;
    int m_button = 0;
};
