/*
 * Stands in for speech while it lives: construction registers it and destruction clears that. Both
 * speak() and stop() update the id before emitting, so a listener that asks speakingID() sees the
 * new state.
 */
#pragma once
#include "teamchat/thread/TeamSpeech.h"

#include <QStringList>

// Plays nothing; remembers what it was asked to read and reads "until stopped".
class FakeSpeech final : public TeamSpeech {
public:
    FakeSpeech() { setForTesting(this); }
    ~FakeSpeech() override { setForTesting(nullptr); }

    void speak(const QString& text, const QString& id) override
    {
        spoken << text;
        m_id = id;
        Q_EMIT speakingIDChanged(id);
    }
    void stop() override
    {
        ++stops;
        m_id.reset();
        // Listeners get an empty string here, while speakingID() gives nullopt.
        Q_EMIT speakingIDChanged(QString());
    }
    std::optional<QString> speakingID() const override { return m_id; }

    QStringList spoken;
    int stops = 0;

private:
    std::optional<QString> m_id;
};
