#include "teamchat/TeamSpeech.h"

#include "base/Log.h"

namespace {

// Until the voice service answers here, reading aloud is logged and nothing plays.
class SilentSpeech final : public TeamSpeech {
public:
    void speak(const QString&, const QString& id) override { Log::line(QStringLiteral("speech: not built in (") + id + QLatin1Char(')')); }
    void stop() override {}
    std::optional<QString> speakingID() const override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<TeamSpeech> TeamSpeech::makeNative()
{
    return std::make_unique<SilentSpeech>();
}
