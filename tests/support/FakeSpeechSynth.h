#pragma once
#include "base/Files.h"
#include "platform/SpeechSynth.h"

#include <QList>
#include <QSet>
#include <QStringList>

// Stands in for the system synthesizer for the life of the object: it offers
// the voices the test installs, keeps every utterance given, speaks them one
// after the other as the test finishes them, and renders files of its own.
class FakeSpeechSynth final : public SpeechSynth {
public:
    FakeSpeechSynth() { setForTesting(this); }
    ~FakeSpeechSynth() override { setForTesting(nullptr); }

    struct Utterance {
        QString text;
        QString voiceId;
    };
    struct Render {
        QString text;
        std::optional<SystemVoice> voice;
        QString target;
    };

    QList<SystemVoice> installed;  // what voices() answers
    QList<Utterance> spoken;       // every utterance given, in order
    int stops = 0;                 // stop() calls that cut something off
    QList<Render> renders;
    QSet<QString> failing;         // texts whose render fails

    // The utterance being spoken now, if any.
    std::optional<Utterance> current() const
    {
        if (!isSpeaking()) return std::nullopt;
        return spoken.at(m_next);
    }
    // The utterance being spoken reaches its end, and the next one begins;
    // false when none is being spoken.
    bool finishCurrent()
    {
        if (!isSpeaking()) return false;
        ++m_next;
        Q_EMIT finished();
        return true;
    }

    QList<SystemVoice> voices() override { return installed; }
    void speak(const QString& text, const QString& voiceId) override { spoken.append({text, voiceId}); }
    bool isSpeaking() const override { return m_next < spoken.size(); }
    void stop() override
    {
        if (isSpeaking()) ++stops;
        m_next = int(spoken.size());
    }
    QCoro::Task<bool> render(QString text, std::optional<SystemVoice> voice, QString target) override
    {
        renders.append({text, voice, target});
        if (failing.contains(text)) co_return false;
        co_return Files::writeAtomic(target, QByteArray("RIFF\0\0\0\0WAVE", 12) + text.toUtf8());
    }

private:
    int m_next = 0;
};
