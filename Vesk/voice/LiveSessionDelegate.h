#pragma once
#include <QString>
#include <optional>

// The owner of a live session: hears each speakable piece of an answer as soon
// as it is complete, and the end of every turn.
class LiveSessionDelegate {
public:
    virtual ~LiveSessionDelegate() = default;
    // One piece (first phrase, sentence, rest or tool filler), trimmed and never
    // empty, in the order it is to be spoken.
    virtual void spoke(const QString& sentence, const QString& turn) = 0;
    // A turn ended; `turn` is empty when none had started.
    virtual void finished(const QString& turn, const std::optional<QString>& sessionID, bool ok) = 0;
};
