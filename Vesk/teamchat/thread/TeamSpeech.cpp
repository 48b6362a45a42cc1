/*
 * Adapts the program's shared voice to the TeamSpeech interface: calls pass straight through, and
 * the voice's change signal is relayed so that listeners need only know TeamSpeech.
 */
#include "teamchat/thread/TeamSpeech.h"

#include "voice/Voice.h"

namespace {

// The program's voice reads the messages.
class VoiceSpeech final : public TeamSpeech {
public:
    VoiceSpeech()
    {
        connect(&Voice::shared(), &Voice::speakingIDChanged, this, &TeamSpeech::speakingIDChanged);
    }
    void speak(const QString& text, const QString& id) override { Voice::shared().speak(text, id); }
    void stop() override { Voice::shared().stop(); }
    std::optional<QString> speakingID() const override
    {
        // The voice reports silence as an empty id, the interface as no value.
        const QString id = Voice::shared().speakingID();
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
};

}  // namespace

std::unique_ptr<TeamSpeech> TeamSpeech::makeNative()
{
    return std::make_unique<VoiceSpeech>();
}
