#pragma once
#include "platform/ColorScheme.h"

#include <QList>
#include <QPointer>

// Stands in for the desktop's colour scheme for the life of the object. Questions
// wait until the test answers them, as the desktop answers later.
class FakeColorScheme final : public ColorScheme {
public:
    FakeColorScheme() { setForTesting(this); }
    ~FakeColorScheme() override { setForTesting(nullptr); }

    void ask(QObject* context, std::function<void(Preference)> answer) override
    {
        ++m_asked;
        m_waiting.append({QPointer<QObject>(context), std::move(answer)});
    }

    void watch(QObject* context, std::function<void(Preference)> changed) override
    {
        m_watchers.append({QPointer<QObject>(context), std::move(changed)});
    }
    // The user switches the desktop's scheme: every watcher still there hears it.
    void switchTo(Preference preference)
    {
        for (const auto& w : std::as_const(m_watchers))
            if (w.context) w.answer(preference);
    }

    int asked() const { return m_asked; }
    // Answers every question still waiting; one whose asker is gone gets no answer.
    void answer(Preference preference)
    {
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto& w : waiting)
            if (w.context) w.answer(preference);
    }

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void(Preference)> answer;
    };
    QList<Waiting> m_waiting;
    QList<Waiting> m_watchers;
    int m_asked = 0;
};
