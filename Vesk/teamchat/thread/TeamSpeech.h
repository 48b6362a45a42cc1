#pragma once
#include "platform/Service.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// What the chat window needs of speech output: read a message aloud, stop, and
// which message is being read. The program's voice stands behind it; tests put
// their own in with setForTesting.
class TeamSpeech : public QObject, public Service<TeamSpeech> {
    Q_OBJECT
public:
    static std::unique_ptr<TeamSpeech> makeNative();

    virtual void speak(const QString& text, const QString& id) = 0;
    virtual void stop() = 0;
    // The id given to the speech that is playing; nothing while silent.
    virtual std::optional<QString> speakingID() const = 0;

Q_SIGNALS:
    void speakingIDChanged(const QString& id);  // empty when speech stopped
};
